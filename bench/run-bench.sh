#!/usr/bin/env bash
# The benchmark behind "make bench". Every report builder runs over the whole period of the
# benchmark database through scripted runs of the real program ("output preview"), on the
# embedded engine and against a Firebird server of its own over TCP, next to its peer: the
# same statements sent by isql-fb in one script and one transaction. Then the order list
# written the naive way (look-up, insert and commit per row), "ListPed" to PDF and the two
# workbooks next to LibreOffice converting the same rows from CSV, the start-up to the
# sign-in panel, the peak memory of every run and the longest pause of the event loop in
# every build. Prints one table of medians and keeps it in $BENCH_BUILD/bench-run/table.md.
#
#   BENCH_BUILD   the release build to measure (default build-bench)
#   BENCH_RUNS    runs of every measurement (default 2: three would pass the half hour)
#   BENCH_ORDERS  orders of the benchmark database (default 100000)
#   BENCH_ONLY    names of the builders to run (default all; see the list below)
set -euo pipefail
trap 'echo "run-bench.sh: falhou na linha $LINENO" >&2' ERR

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BENCH_BUILD:-$root/build-bench}" && pwd)
runs=${BENCH_RUNS:-2}
orders=${BENCH_ORDERS:-100000}
data=$build/bench-data # the benchmark database, made once and kept
work=$build/bench-run  # this run's program folders, drive C, logs and outputs
password=qk7mz2v9x
started=${BENCH_STARTED:-$(date +%s)}

epoch_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
say() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }

# --- tools the benchmark alone needs ---------------------------------------------------------
need_packages=()
[ -x /usr/bin/time ] || need_packages+=(time)
command -v soffice >/dev/null || need_packages+=(libreoffice-calc-nogui libreoffice-writer-nogui)
if [ ${#need_packages[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    say "instalando ${need_packages[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need_packages[@]}" >/dev/null
  else
    echo "O benchmark precisa de: apt-get install -y ${need_packages[*]} (como root)" >&2
    exit 1
  fi
fi

# --- folders, database, program copies, server -----------------------------------------------
rm -rf "$work"
mkdir -p "$work"/{emb,tcp,runs,sql,peer,out,lo,scripts,c/zephiron/dados,c/zephiron/rpt,lock} "$data"
results=$work/results.tsv
: >"$results"
# Every engine of this run (the programs, isql-fb, the server) shares one lock folder of its
# own: nothing here waits on, or is waited on by, another Firebird process on the machine.
export FIREBIRD_LOCK=$work/lock
export KORVINET_DRIVE_C=$work/c
export QT_QPA_PLATFORM=offscreen

demo=$build/tools/korvinet-demo
database=$data/zephiron.bd
say "banco de $orders pedidos"
made_from=$(epoch_ms)
made_text=$("$demo" --orders "$orders" --if-missing --database "$database" --ini "$work/emb")
if grep -q "criado" <<<"$made_text"; then
  echo "$((($(epoch_ms) - made_from) / 1000)) s em $(date +%Y-%m-%d)" >"$data/made.txt"
  data_note="feito nesta execução em $(cut -d' ' -f1-2 "$data/made.txt")"
else
  data_note="reutilizado (feito em $(cat "$data/made.txt" 2>/dev/null || echo "?"))"
fi
main_db=$work/c/zephiron/dados/zephiron.bd
cp "$database" "$main_db"
cp "$root/output/Korvinet.rav" "$work/c/zephiron/rpt/korvinet.rav"

port=3051
while ss -ltn | grep -q ":$port "; do port=$((port + 1)); done
server_state=$work/fbserver
"$root/scripts/test-server.sh" start "$server_state" "$port"
trap '"$root/scripts/test-server.sh" stop "$server_state"' EXIT
say "servidor Firebird próprio em 127.0.0.1:$port"

cp "$build/korvinet" "$work/emb/"
cp "$build/korvinet" "$work/tcp/"
sed "1s/: *\r\$/: 127.0.0.1\/$port\r/" "$work/emb/ZEPHIRON.INI" >"$work/tcp/ZEPHIRON.INI"

# --- recording and medians ----------------------------------------------------------------------
rec() { printf '%s\t%s\n' "$1" "$2" >>"$results"; }
median() {
  awk -F'\t' -v k="$1" '$1 == k { print $2 }' "$results" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
count() { awk -F'\t' -v k="$1" '$1 == k { n++ } END { print n + 0 }' "$results"; }

# --- scripted runs ------------------------------------------------------------------------------
period_from=01/01/25
period_to=12/12/26
sign_in="clock 2026-12-12 10:00
output preview
type EditNome gerente
type EditSenhaU 1234
click BotOkSenha"

# name|title|steps (";" between commands; the last one builds)|the text control a text report fills
builders=(
  "listped-atendente|Lista de pedidos por atendente|click BitBtn6;type MaskEdit1 $period_from;type MaskEdit2 $period_to;click BitBtn4"
  "listped-data|Lista de pedidos por data (quitados sem convênio)|click BitBtn3;type MaskEdit1 $period_from;type MaskEdit2 $period_to;click BitBtn4"
  "conv-nao-quitado|Convênios: não quitado|click BitBtn7;type MaskEdit1 $period_from;type MaskEdit2 $period_to;click BitBtn4"
  "conv-quitado|Convênios: quitado|click BitBtn9;type MaskEdit1 $period_from;type MaskEdit2 $period_to;click BitBtn4"
  "conv-nao-quitado-formulas|Convênios: não quitado / fórmulas|click btn8;type MaskEdit1 $period_from;type MaskEdit2 $period_to;click BitBtn4"
  "conv-quitado-formulas|Convênios: quitado / fórmulas|click btn9;type MaskEdit1 $period_from;type MaskEdit2 $period_to;click BitBtn4"
  "rota|Rota de entregas de 20/11/26|click BitBtn1;type MaskEditDataI 20/11/26;type MaskEditHoraI 08:00;type MaskEditHoraF 18:45;click BotMontaRED"
  "uso-continuo|Uso contínuo|click BitBtn2;type MaskEdit3 $period_from;type MaskEdit4 $period_to;click BitBtn13"
  "curva-abc|Curva ABC|click BitBtn12;type MaskEdit3 $period_from;type MaskEdit4 $period_to;click BitBtn13"
  "sugestao|Sugestão de compra|click BitBtn20;type MaskEdit6 11/01/27;type MaskEdit5 01/12/25;type MaskEdit8 11/12/26;click BitBtn21"
  "ticket-medio|Ticket médio|click BitBtn26;type MaskEdit3 $period_from;type MaskEdit4 $period_to;click BitBtn13|Memo5"
  "comissoes|Comissões|click BitBtn27;type MaskEdit3 $period_from;type MaskEdit4 $period_to;click BitBtn13|Memo5"
  "mov-caixa|Movimento de caixa|click BitBtn25;type MaskEdit3 $period_from;type MaskEdit4 $period_to;click BitBtn13"
  "indicacoes|Indicações médicas|click BitBtn19;type MaskEdit3 $period_from;type MaskEdit4 $period_to;click BitBtn13"
  "inativos|Clientes inativos, todos os nomes|tab Clientes;click BitBtn29;type MaskEdit7 $period_from;type MaskEdit9 $period_to;click BitBtn30|Memo6"
)
selected() { [ -z "${BENCH_ONLY:-}" ] || [[ " $BENCH_ONLY " == *" $1 "* ]]; }

# run_program ENGINE SCRIPT TAG [SQLLOG]: one scripted run; its output in runs/TAG.*. False when
# the run failed (status, or no timing of its last command).
run_program() {
  local engine=$1 script=$2 tag=$3 log=${4:-} status=0
  local out=$work/runs/$tag
  epoch_ms >"$out.t0"
  env KORVINET_SCRIPT_TIMING=1 ${log:+KORVINET_SQL_LOG=$log} \
    timeout 1200 /usr/bin/time -v -o "$out.time" "$work/$engine/korvinet" --script "$script" \
    >"$out.out" 2>"$out.err" || status=$?
  if [ "$status" -ne 0 ] || ! grep -q '^TIMING: line' "$out.out"; then
    say "  falhou: $tag (status $status; veja $out.out e $out.err)"
    return 1
  fi
}
# timing TAG LINE: "ms pause" of the script's command on LINE.
timing() { awk -v line="$2" '$1 == "TIMING:" && $2 == "line" && $3 == line {print $4, $5}' "$work/runs/$1.out"; }
# What a run showed: its reports, its messages and how many lines its text control got. A
# timed run that shows other than the captured one did not build the same report.
shown_by() { grep '^PREVIEW: \|^MESSAGE: ' "$work/runs/$1.out" || true; grep -c '^LINE: ' "$work/runs/$1.out" || true; }
peak_kb() { awk -F': ' '/Maximum resident set size/ {print $2}' "$work/runs/$1.time"; }
startup_ms() { echo $(($(awk '/^TIMING: ready/ {print $3}' "$work/runs/$1.out") - $(cat "$work/runs/$1.t0"))); }

# split_statements LOG LINE PREFIX: the statements the script's command on LINE sent, by
# database, into PREFIX.N.sql; PREFIX.targets lists each N, its database and how many of its
# statements the server refused.
split_statements() {
  local log=$1 line=$2 prefix=$3
  rm -f "$prefix".*
  awk -v line="$line" -v prefix="$prefix" '
    /^--@ / { target = substr($0, 5); next }
    /^--# line / { on = ($3 == line ":"); next }
    !on { next }
    /^--! failed/ { failed[target]++; next }
    /^--/ { next }
    { if (!(target in id)) { id[target] = ++n; name[n] = target }
      print > (prefix "." id[target] ".sql") }
    END { for (i = 1; i <= n; i++) printf "%d\t%s\t%d\n", i, name[i], failed[name[i]] > (prefix ".targets") }' "$log"
  touch "$prefix.targets"
}
# The isql-fb script of one database's statements: one transaction, committed at the end,
# timed by the engine's own clock from the first statement to the commit. The least a client
# can spend: the data-changing statements travel in EXECUTE BLOCKs, 50 to a round trip (a block
# may name at most 256 tables; not where the program had some refused, as a refused statement
# would take its block along).
peer_script() { # STATEMENTS DATABASE BATCH
  printf "SET NAMES UTF8;\nCONNECT '%s' USER 'SYSDBA' PASSWORD '%s';\nOUTPUT /dev/null;\nSET TERM ^ ;\n" "$2" "$password"
  echo "SELECT RDB\$SET_CONTEXT('USER_SESSION', 'T0', CAST('NOW' AS TIMESTAMP)) FROM RDB\$DATABASE^"
  awk -v batch="$3" '
    function flush() {
      if (count) { print "EXECUTE BLOCK AS BEGIN"; printf "%s", block; print "END^"; block = ""; size = count = 0 }
    }
    batch && tolower($0) ~ /^(insert|update|delete)[ \t]/ && /;$/ {
      if (size + length($0) > 32000 || count == 50) flush()
      block = block $0 "\n"; size += length($0) + 1; count++; next
    }
    { flush(); sub(/;$/, "^"); print }
    END { flush() }' "$1"
  printf "COMMIT^\nOUTPUT^\n"
  echo "SELECT 'ELAPSED', CAST(DATEDIFF(MILLISECOND FROM CAST(RDB\$GET_CONTEXT('USER_SESSION', 'T0') AS TIMESTAMP)" \
    "TO CAST('NOW' AS TIMESTAMP)) AS BIGINT) FROM RDB\$DATABASE^"
}
make_peers() { # NAME LINE
  local prefix=$work/peer/$1 n target failed batch
  split_statements "$work/sql/$1.log" "$2" "$prefix"
  while IFS=$'\t' read -r n target failed; do
    batch=$([ "$failed" -eq 0 ] && echo 1 || echo 0)
    peer_script "$prefix.$n.sql" "$target" "$batch" >"$prefix.emb.$n.isql"
    [ "$target" = "$main_db" ] && target=127.0.0.1/$port:$main_db
    peer_script "$prefix.$n.sql" "$target" "$batch" >"$prefix.tcp.$n.isql"
  done <"$prefix.targets"
}
# run_peer NAME ENGINE TAG: ms of the peer over all its databases; false when isql-fb was
# refused a statement more than the program was.
run_peer() {
  local prefix=$work/peer/$1 engine=$2 tag=$3 n target failed total=0 ms errors
  while IFS=$'\t' read -r n target failed; do
    isql-fb -q -i "$prefix.$engine.$n.isql" >"$work/runs/$tag.$n.out" 2>"$work/runs/$tag.$n.err" || true
    ms=$(awk '$1 == "ELAPSED" {print $2}' "$work/runs/$tag.$n.out")
    errors=$(grep -c '^Statement failed' "$work/runs/$tag.$n.err" || true)
    if [ -z "$ms" ] || [ "$errors" -gt "$failed" ]; then
      say "  isql-fb recusou comandos: $tag (veja $work/runs/$tag.$n.err)"
      return 1
    fi
    total=$((total + ms))
  done <"$prefix.targets"
  echo "$total"
}

# script_of STEPS FILE: the script that signs in and takes the steps.
script_of() { { echo "$sign_in"; tr ';' '\n' <<<"$1"; } >"$2"; }
# line_of FILE COMMAND [N]: the line of the script's Nth command (default the first) that is COMMAND.
line_of() { grep -n -x -- "$2" "$1" | sed -n "${3:-1}p" | cut -d: -f1; }

for entry in "${builders[@]}"; do
  IFS='|' read -r name title steps shown <<<"$entry"
  selected "$name" || continue
  script=$work/scripts/$name.txt
  script_of "$steps${shown:+;dump $shown}" "$script"
  build_line=$(($(wc -l <<<"$sign_in") + $(tr ';' '\n' <<<"$steps" | wc -l)))
  say "$title"
  # A first run leaves the database as every later run finds it (staging rows of the last
  # build, the working copy of the ABC curve); the second gives the statements of the peer.
  run_program emb "$script" "$name.warm" || true
  if run_program emb "$script" "$name.capture" "$work/sql/$name.log"; then
    make_peers "$name" "$build_line"
    # What the build showed: its reports, or the messages it gave instead.
    { grep '^PREVIEW: ' "$work/runs/$name.capture.out" | sed 's/^PREVIEW: //'
      [ -z "$shown" ] || echo "$shown com $(grep -c '^LINE: ' "$work/runs/$name.capture.out") linhas"
      grep '^MESSAGE: ' "$work/runs/$name.capture.out" | sed 's/^MESSAGE: \(.\{1,70\}\).*/mensagem: "\1"/'
    } | paste -sd';' >"$work/runs/$name.shows" || true
  fi
  for r in $(seq "$runs"); do
    for engine in emb tcp; do
      tag=$name.$engine.$r
      if run_program "$engine" "$script" "$tag" && { [ "$(shown_by "$tag")" = "$(shown_by "$name.capture")" ] ||
        { say "  $tag mostrou outra coisa que a captura (veja $work/runs/$tag.out)"; false; }; }; then
        read -r ms pause < <(timing "$tag" "$build_line")
        rec "build:$name:$engine" "$ms"
        rec "pause:$name:$engine" "$pause"
        rec "rss:$name:$engine" "$(peak_kb "$tag")"
        rec startup "$(startup_ms "$tag")"
      fi
      if [ -f "$work/peer/$name.targets" ] && ms=$(run_peer "$name" "$engine" "$name.peer.$engine.$r"); then
        rec "peer:$name:$engine" "$ms"
      fi
    done
  done
done

# --- the naive per-row data path ----------------------------------------------------------------
# A naive row costs more the more rows the table already holds (its key look-up reads them):
# it is timed for a few seconds from the list's first row, from its middle and from 90 % of it,
# and the whole list taken as a straight line between those points, the last held to the end.
naive_seconds=${BENCH_NAIVE_SECONDS:-5}
naive_points="0 50 90"
if selected naive; then
  say "lista de pedidos pelo caminho ingênuo (consulta da chave, inserção e commit por linha)"
  listed=
  for r in $(seq "$runs"); do
    for engine in emb tcp; do
      target=$main_db
      [ "$engine" = tcp ] && target=127.0.0.1/$port:$main_db
      for point in $naive_points; do
        out=$work/runs/naive.$engine.$point.$r.out
        skip=$((${listed:-0} * point / 100))
        if "$build/bench/naive-orderlist" --database "$target" --skip "$skip" --seconds "$naive_seconds" >"$out" 2>&1 &&
          [ "$(awk '/^written/ {print $2}' "$out")" -gt 0 ]; then
          listed=$(awk '/^listed/ {print $2}' "$out")
          rec naive-listed "$listed"
          rec "naive-row:$engine:$point" "$(awk '/^seconds/ {s = $2} /^written/ {w = $2} END {print s * 1000 / w}' "$out")"
          rec "naive-written:$engine:$point" "$(awk '/^written/ {print $2}' "$out")"
        else
          say "  falhou: $out"
        fi
      done
    done
  done
fi

# --- PDF and workbooks, and LibreOffice on the same rows ----------------------------------------
if selected saidas; then
  say "ListPed em PDF e as planilhas da lista de pedidos e do fechamento de convênio"
  for r in $(seq "$runs"); do
    script=$work/scripts/saidas.$r.txt
    script_of "click BitBtn6;type MaskEdit1 $period_from;type MaskEdit2 $period_to;click BitBtn4;\
output pdf $work/out/listped.$r.pdf;click BitBtn6;click BitBtn23;output preview;\
spreadsheet $work/out/listped.$r.xlsx;click BitBtn6;click btn_Excel;\
click btn8;type MaskEdit1 $period_from;type MaskEdit2 $period_to;click BitBtn4;\
spreadsheet $work/out/convenio.$r.xlsx;click btn8;click btn_Excel" "$script"
    tag=saidas.emb.$r
    run_program emb "$script" "$tag" || continue
    for file in listped.$r.pdf listped.$r.xlsx convenio.$r.xlsx; do
      [ -s "$work/out/$file" ] || { say "  $tag não gravou $file"; continue 2; }
    done
    read -r ms pause < <(timing "$tag" "$(line_of "$script" "click BitBtn23")")
    rec pdf-ms "$ms"
    rec pdf-pause "$pause"
    rec pdf-pages "$(pdfinfo "$work/out/listped.$r.pdf" | awk '/^Pages:/ {print $2}')"
    rec pdf-bytes "$(stat -c %s "$work/out/listped.$r.pdf")"
    read -r ms pause < <(timing "$tag" "$(line_of "$script" "click btn_Excel" 1)")
    rec xlsx-listped-ms "$ms"
    rec xlsx-listped-pause "$pause"
    read -r ms pause < <(timing "$tag" "$(line_of "$script" "click btn_Excel" 2)")
    rec xlsx-convenio-ms "$ms"
    rec xlsx-convenio-pause "$pause"
    rec rss-saidas "$(peak_kb "$tag")"
  done

  # The rows of the two workbooks as CSV (UTF-8, comma, quotes), and a file of their heading
  # alone: LibreOffice's time less its own start-up is what its conversion costs.
  lo=$work/lo
  office() { soffice --headless --norestore "-env:UserInstallation=file://$lo/profile" "$@" >/dev/null 2>&1; }
  if [ -f "$work/out/listped.1.xlsx" ] && [ -f "$work/out/convenio.1.xlsx" ]; then
    for book in listped convenio; do
      cp "$work/out/$book.1.xlsx" "$lo/$book.xlsx"
      office --convert-to "csv:Text - txt - csv (StarCalc):44,34,76,1" --outdir "$lo" "$lo/$book.xlsx"
    done
    head -n 1 "$lo/listped.csv" >"$lo/inicio.csv"
    rec rows-listped "$(($(wc -l <"$lo/listped.csv") - 1))"
    rec rows-convenio "$(($(wc -l <"$lo/convenio.csv") - 1))"
    lo_convert() { # KEY FORMAT CSV: times one conversion; LO_OUT names what it wrote
      local dir=$lo/out.$RANDOM from
      from=$(epoch_ms)
      office --infilter="CSV:44,34,76,1" --convert-to "$2" --outdir "$dir" "$3" || true
      LO_OUT=$dir/$(basename "${3%.csv}").$2
      if [ -s "$LO_OUT" ]; then rec "$1" "$(($(epoch_ms) - from))"; else say "  o LibreOffice não converteu $3"; fi
    }
    for r in $(seq "$runs"); do
      lo_convert lo-start-pdf pdf "$lo/inicio.csv"
      lo_convert lo-start-xlsx xlsx "$lo/inicio.csv"
      lo_convert lo-pdf-ms pdf "$lo/listped.csv"
      if [ -s "$LO_OUT" ]; then
        rec lo-pdf-pages "$(pdfinfo "$LO_OUT" | awk '/^Pages:/ {print $2}')"
        rec lo-pdf-bytes "$(stat -c %s "$LO_OUT")"
      fi
      lo_convert lo-xlsx-listped-ms xlsx "$lo/listped.csv"
      lo_convert lo-xlsx-convenio-ms xlsx "$lo/convenio.csv"
    done
  fi
fi

# --- the table ----------------------------------------------------------------------------------
finished=$(date +%s)
export LC_NUMERIC=C
calc() { awk "BEGIN {print ($1)}"; }
# num VALUE [DECIMALS]: with a decimal comma; "—" when there is no value.
num() { if [ -n "$1" ]; then printf "%.${2:-1}f" "$1" | tr . ,; else echo "—"; fi; }
sec() { if [ -n "$1" ]; then num "$(calc "$1 / 1000")" "${2:-2}"; else echo "—"; fi; }
ratio() { if [ -n "$1" ] && [ -n "$2" ]; then calc "$1 / $2"; fi; }
larger() { if [ -z "$1" ]; then echo "$2"; elif [ -z "$2" ]; then echo "$1"; else calc "$1 > $2 ? $1 : $2"; fi; }
# verdict EXPR VALUE...: "sim" or "**não**"; "não medido" when a value is missing.
verdict() {
  local expr=$1 v
  shift
  for v in "$@"; do [ -n "$v" ] || { echo "não medido"; return; }; done
  if awk "BEGIN {exit !($expr)}"; then echo sim; else echo "**não**"; fi
}
# keep_worst KEY VALUE NAME HIGHER: keeps the worst value of a target (HIGHER 1: the highest is the worst)
declare -A worst worst_name
unmeasured_builds=0 # builders without a figure of their own
unmeasured_pairs=0  # builders without a figure of their own or of their peer
keep_worst() {
  [ -n "$2" ] || return 0
  if [ -z "${worst[$1]:-}" ] || [ "$(calc "$4 ? $2 > ${worst[$1]} : $2 < ${worst[$1]}")" = 1 ]; then
    worst[$1]=$2
    worst_name[$1]=$3
  fi
}
# The verdict of a target over all builders: a builder without its figures leaves it open.
overall() { # EXPR KEY UNMEASURED
  local v
  v=$(verdict "$1" "${worst[$2]:-}")
  if [ "$v" = sim ] && [ "$3" -gt 0 ]; then v="não medido ($3 relatório(s) sem medida)"; fi
  echo "$v"
}

table=$work/table.md
{
  cpu=$(lscpu | awk -F': *' '/^Model name/ {print $2; exit}')
  printf '| | |\n|---|---|\n'
  printf '| máquina | %s, %s núcleos, %s GB de RAM, Debian %s |\n' "$cpu" "$(nproc)" \
    "$(free -g | awk '/^Mem:/ {print $2}')" "$(cat /etc/debian_version)"
  printf '| data | %s, commit %s%s |\n' "$(date '+%Y-%m-%d %H:%M')" "$(git -C "$root" rev-parse --short HEAD)" \
    "$(git -C "$root" diff --quiet HEAD 2>/dev/null || echo ' com alterações')"
  printf '| carga da máquina | %s no fim (média de 1 min; outros processos rodavam ao mesmo tempo) |\n' \
    "$(cut -d' ' -f1 /proc/loadavg | tr . ,)"
  printf '| banco | %s pedidos, %s; cada execução do benchmark parte de uma cópia dele |\n' "$orders" "$data_note"
  printf '| medidas | medianas de %s execuções; tempos em segundos |\n\n' "$runs"

  echo '### Montagens'
  echo
  echo 'Execução por script do programa com `output preview`, do clique que monta até o relatório mostrado.'
  echo 'Par: os mesmos comandos (consultas, inserções e atualizações) enviados pelo isql-fb num script e numa transação,'
  echo 'os que alteram dados em blocos EXECUTE BLOCK (muitos por ida ao servidor); conta o tempo do Firebird, da primeira'
  echo 'consulta ao commit.'
  echo
  echo '| relatório | embutido | isql-fb | razão | TCP | isql-fb TCP | razão | memória (MB) | pausa (ms) | mostrou | metas cumpridas? |'
  echo '|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---|'
  for entry in "${builders[@]}"; do
    IFS='|' read -r name title steps shown <<<"$entry"
    selected "$name" || continue
    be=$(median "build:$name:emb") bt=$(median "build:$name:tcp")
    pe=$(median "peer:$name:emb") pt=$(median "peer:$name:tcp")
    re=$(ratio "$be" "$pe") rt=$(ratio "$bt" "$pt")
    rss=$(larger "$(median "rss:$name:emb")" "$(median "rss:$name:tcp")")
    pause=$(larger "$(median "pause:$name:emb")" "$(median "pause:$name:tcp")")
    slow=$(larger "$be" "$bt")
    missed=()
    [ "$(verdict "$re <= 1.5" "$re")" = "**não**" ] && missed+=("razão embutido")
    [ "$(verdict "$rt <= 1.5" "$rt")" = "**não**" ] && missed+=("razão TCP")
    [ "$(verdict "$slow <= 60000" "$slow")" = "**não**" ] && missed+=("mais de 60 s")
    [ "$name" = inativos ] && [ "$(verdict "$slow < 30000" "$slow")" = "**não**" ] && missed+=("30 s")
    [ "$(verdict "$rss < 200 * 1024" "$rss")" = "**não**" ] && missed+=(memória)
    [ "$(verdict "$pause <= 100" "$pause")" = "**não**" ] && missed+=(pausa)
    if [ ${#missed[@]} -gt 0 ]; then
      met="**não**: $(printf '%s, ' "${missed[@]}" | sed 's/, $//')"
    elif [ -z "$be" ] || [ -z "$bt" ] || [ -z "$pe" ] || [ -z "$pt" ]; then
      met="não medido por inteiro"
    else
      met=sim
    fi
    if [ -z "$be" ] || [ -z "$bt" ]; then unmeasured_builds=$((unmeasured_builds + 1)); fi
    if [ -z "$be" ] || [ -z "$bt" ] || [ -z "$pe" ] || [ -z "$pt" ]; then unmeasured_pairs=$((unmeasured_pairs + 1)); fi
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$title" "$(sec "$be" 3)" "$(sec "$pe" 3)" \
      "$(num "$re" 2)" "$(sec "$bt" 3)" "$(sec "$pt" 3)" "$(num "$rt" 2)" "$(num "$([ -n "$rss" ] && calc "$rss / 1024")" 0)" \
      "$(num "$pause" 0)" "$(cat "$work/runs/$name.shows" 2>/dev/null || true)" "$met"
    keep_worst ratio-emb "$re" "$title" 1
    keep_worst ratio-tcp "$rt" "$title" 1
    keep_worst rss "$rss" "$title" 1
    keep_worst pause "$pause" "$title" 1
    keep_worst slowest "$slow" "$title" 1
    [ "$name" = inativos ] && keep_worst inactive "$slow" "$title" 1
  done
  echo
  echo 'Razão: o tempo do programa dividido pelo do isql-fb. Memória: o pico (RSS) da execução inteira do programa,'
  echo 'a maior entre embutido e TCP. Pausa: o maior intervalo em que o laço de eventos da janela não rodou durante a'
  echo 'montagem, o maior entre embutido e TCP.'
  echo

  echo '### Saídas e caminho de dados'
  echo
  echo '| medida | Korvinet | par | razão | meta | cumprida? |'
  echo '|---|---|---|---:|---|---|'
  listed=$(median naive-listed)
  for engine in emb tcp; do
    label=embutido
    [ "$engine" = tcp ] && label=TCP
    per_row=$(ratio "$(median "build:listped-atendente:$engine")" "$listed")
    c0=$(median "naive-row:$engine:0") c50=$(median "naive-row:$engine:50") c90=$(median "naive-row:$engine:90")
    naive_row=$([ -n "$c0" ] && [ -n "$c50" ] && [ -n "$c90" ] &&
      calc "0.5 * ($c0 + $c50) / 2 + 0.4 * ($c50 + $c90) / 2 + 0.1 * $c90" || true)
    r=$(ratio "$naive_row" "$per_row")
    printf '| lista de pedidos por atendente (%s linhas), por linha, %s | %s ms | ingênuo: %s ms (%s / %s / %s ms no começo, no meio e a 90 %% da lista) | %s × | ≥ 50 × | %s |\n' \
      "${listed:-?}" "$label" "$(num "$per_row" 3)" "$(num "$naive_row" 2)" "$(num "$c0" 2)" "$(num "$c50" 2)" \
      "$(num "$c90" 2)" "$(num "$r" 0)" "$(verdict "$r >= 50" "$r")"
    keep_worst naive "$r" "$label" 0
  done
  pdf_ms=$(median pdf-ms) pdf_pages=$(median pdf-pages) pdf_bytes=$(median pdf-bytes)
  lo_pdf=$([ -n "$(median lo-pdf-ms)" ] && calc "$(median lo-pdf-ms) - $(median lo-start-pdf)" || true)
  lo_pages=$(median lo-pdf-pages) lo_bytes=$(median lo-pdf-bytes)
  our_page=$(ratio "$pdf_ms" "$pdf_pages") lo_page=$(ratio "$lo_pdf" "$lo_pages")
  pdf_ratio=$(ratio "$lo_page" "$our_page")
  printf '| "ListPed" em PDF | %s s, %s páginas: %s ms por página | LibreOffice: %s s, %s páginas: %s ms por página | %s × | ≥ 2 × | %s |\n' \
    "$(sec "$pdf_ms")" "${pdf_pages:-—}" "$(num "$our_page" 2)" "$(sec "$lo_pdf")" "${lo_pages:-—}" "$(num "$lo_page" 2)" \
    "$(num "$pdf_ratio" 1)" "$(verdict "$pdf_ratio >= 2" "$pdf_ratio")"
  our_bytes=$(ratio "$pdf_bytes" "$pdf_pages") lo_page_bytes=$(ratio "$lo_bytes" "$lo_pages")
  bytes_met=$(verdict "$our_bytes <= $lo_page_bytes" "$our_bytes" "$lo_page_bytes")
  printf '| bytes do PDF por página | %s kB | LibreOffice: %s kB | — | não mais que o LibreOffice | %s |\n' \
    "$(num "$([ -n "$our_bytes" ] && calc "$our_bytes / 1024")" 1)" \
    "$(num "$([ -n "$lo_page_bytes" ] && calc "$lo_page_bytes / 1024")" 1)" "$bytes_met"
  for book in listped convenio; do
    label="planilha da lista de pedidos"
    [ "$book" = convenio ] && label="planilha do fechamento de convênio (não quitado / fórmulas)"
    ours=$(median "xlsx-$book-ms")
    theirs=$([ -n "$(median "lo-xlsx-$book-ms")" ] && calc "$(median "lo-xlsx-$book-ms") - $(median lo-start-xlsx)" || true)
    r=$(ratio "$theirs" "$ours")
    printf '| %s (%s linhas na planilha) | %s s | LibreOffice: %s s | %s × | ≥ 2 × | %s |\n' "$label" \
      "$(median "rows-$book")" "$(sec "$ours")" "$(sec "$theirs")" "$(num "$r" 1)" "$(verdict "$r >= 2" "$r")"
    keep_worst book "$r" "$label" 0
  done
  startup=$(median startup)
  printf '| partida até o painel de entrada (mediana de todas as execuções) | %s s | — | — | < 0,3 s | %s |\n' \
    "$(sec "$startup" 3)" "$(verdict "$startup < 300" "$startup")"
  rss_out=$(median rss-saidas)
  printf '| memória da execução das saídas (monta a lista e o fechamento, grava o PDF e as planilhas) | %s MB | — | — | < 200 MB | %s |\n' \
    "$(num "$([ -n "$rss_out" ] && calc "$rss_out / 1024")" 0)" "$(verdict "$rss_out < 200 * 1024" "$rss_out")"
  out_pause=$(larger "$(median pdf-pause)" "$(larger "$(median xlsx-listped-pause)" "$(median xlsx-convenio-pause)")")
  printf '| maior pausa ao gravar o PDF e as planilhas | %s ms | — | — | ≤ 100 ms | %s |\n' "$(num "$out_pause" 0)" \
    "$(verdict "$out_pause <= 100" "$out_pause")"
  echo
  echo 'LibreOffice (headless, perfil próprio): converte um CSV das mesmas linhas, tiradas das planilhas do programa;'
  echo 'do seu tempo se desconta o da conversão de um CSV só com o cabeçalho, a sua partida.'
  echo 'Caminho ingênuo: a mesma consulta e as mesmas linhas de RP_LISTPED, mas a consulta da chave (max + 1), a'
  echo "inserção e o commit a cada linha. A consulta da chave lê a tabela, então uma linha custa mais quanto mais linhas"
  echo "já há: cada ponto é medido por $naive_seconds s a partir daquela linha (as anteriores gravadas de uma vez, sem"
  echo 'medida), e o custo por linha da lista inteira é a média da reta entre os pontos, o último mantido até o fim.'
  echo

  echo '### Metas'
  echo
  echo '| meta | medido | cumprida? |'
  echo '|---|---|---|'
  printf '| toda montagem ≤ 1,5 × o isql-fb, embutido | pior: %s × (%s) | %s |\n' "$(num "${worst[ratio-emb]:-}" 2)" \
    "${worst_name[ratio-emb]:-—}" "$(overall "${worst[ratio-emb]:-0} <= 1.5" ratio-emb "$unmeasured_pairs")"
  printf '| toda montagem ≤ 1,5 × o isql-fb, TCP | pior: %s × (%s) | %s |\n' "$(num "${worst[ratio-tcp]:-}" 2)" \
    "${worst_name[ratio-tcp]:-—}" "$(overall "${worst[ratio-tcp]:-0} <= 1.5" ratio-tcp "$unmeasured_pairs")"
  printf '| lista de pedidos ≥ 50 × mais rápida por linha que o caminho ingênuo | pior: %s × (%s) | %s |\n' \
    "$(num "${worst[naive]:-}" 0)" "${worst_name[naive]:-—}" "$(verdict "${worst[naive]:-0} >= 50" "${worst[naive]:-}")"
  printf '| PDF ≥ 2 × mais rápido por página que o LibreOffice | %s × | %s |\n' "$(num "$pdf_ratio" 1)" \
    "$(verdict "$pdf_ratio >= 2" "$pdf_ratio")"
  printf '| PDF com não mais bytes por página que o LibreOffice | %s kB / %s kB | %s |\n' \
    "$(num "$([ -n "$our_bytes" ] && calc "$our_bytes / 1024")" 1)" \
    "$(num "$([ -n "$lo_page_bytes" ] && calc "$lo_page_bytes / 1024")" 1)" "$bytes_met"
  printf '| planilhas ≥ 2 × mais rápidas que o LibreOffice | pior: %s × (%s) | %s |\n' "$(num "${worst[book]:-}" 1)" \
    "${worst_name[book]:-—}" "$(verdict "${worst[book]:-0} >= 2" "${worst[book]:-}")"
  printf '| pico de memória < 200 MB em qualquer relatório | pior: %s MB (%s) | %s |\n' \
    "$(num "$([ -n "${worst[rss]:-}" ] && calc "${worst[rss]} / 1024")" 0)" "${worst_name[rss]:-—}" \
    "$(overall "${worst[rss]:-0} < 200 * 1024" rss "$unmeasured_builds")"
  printf '| clientes inativos com todos os nomes < 30 s | %s s | %s |\n' "$(sec "${worst[inactive]:-}")" \
    "$(verdict "${worst[inactive]:-0} < 30000" "${worst[inactive]:-}")"
  printf '| nenhuma montagem > 60 s | pior: %s s (%s) | %s |\n' "$(sec "${worst[slowest]:-}")" \
    "${worst_name[slowest]:-—}" "$(overall "${worst[slowest]:-0} <= 60000" slowest "$unmeasured_builds")"
  printf '| partida < 0,3 s | %s s | %s |\n' "$(sec "$startup" 3)" "$(verdict "$startup < 300" "$startup")"
  printf '| nenhuma pausa do laço de eventos > 100 ms durante uma montagem | pior: %s ms (%s) | %s |\n' \
    "$(num "${worst[pause]:-}" 0)" "${worst_name[pause]:-—}" "$(overall "${worst[pause]:-0} <= 100" pause "$unmeasured_builds")"
  printf '| make bench < 30 min | %s min | %s |\n' "$(num "$(calc "($finished - $started) / 60")" 1)" \
    "$(verdict "$finished - $started < 1800" "$finished")"
} >"$table"

cat "$table"
echo
echo "Medidas brutas: $results; saídas das execuções: $work/runs" >&2

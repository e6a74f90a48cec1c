# shellcheck shell=bash disable=SC2034
# The parts "make bench" (run-bench.sh) and "make bench-scale" (run-scale.sh) share, sourced by
# both: the tools, the benchmark databases (one folder for each size, made once and kept),
# the folders of a run, the Firebird server of its own, the report builders and how one
# scripted run of the program is made and read, the peers, the records and their medians,
# and the numbers of the tables.
#
#   BENCH_BUILD   the release build to measure (default build-bench)
#   BENCH_RUNS    runs of every measurement
#   BENCH_ONLY    names of the builders to run (default all; see the list below)

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The targets the tables measure against.
target_ratio=1.5    # a build against its peer
target_rss_mb=150   # the peak memory of a run
target_pause_ms=50  # the longest pause of the event loop during a build
target_scale=11     # a build at ten times the orders against the smaller one
build=$(cd "${BENCH_BUILD:-$root/build-bench}" && pwd)
password=qk7mz2v9x
started=${BENCH_STARTED:-$(date +%s)}
demo=$build/tools/korvinet-demo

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

# --- folders, program copies, server -----------------------------------------------------------
# bench_setup WORK: the run's folders under WORK (emptied first), its program copies, the
# records (results.tsv) and a Firebird server of its own, stopped when the script ends.
bench_setup() {
  work=$1
  rm -rf "$work"
  mkdir -p "$work"/{emb,tcp,runs,sql,peer,out,lo,scripts,c/zephiron/dados,c/zephiron/rpt,lock}
  results=$work/results.tsv
  : >"$results"
  # Every engine of this run (the programs, isql-fb, the server) shares one lock folder of its
  # own: nothing here waits on, or is waited on by, another Firebird process on the machine.
  export FIREBIRD_LOCK=$work/lock
  # A home of its own as well: the program's lock of one build at a time for a user of a
  # database lives there, and other runs of the program on the machine (tests, other
  # benchmarks) build for the same user of the same database string.
  mkdir -p "$work/home"
  export HOME=$work/home
  export KORVINET_DRIVE_C=$work/c
  export QT_QPA_PLATFORM=offscreen
  main_db=$work/c/zephiron/dados/zephiron.bd
  cp "$root/output/Korvinet.rav" "$work/c/zephiron/rpt/korvinet.rav"

  port=3051
  while ss -ltn | grep -q ":$port "; do port=$((port + 1)); done
  server_state=$work/fbserver
  "$root/scripts/test-server.sh" start "$server_state" "$port"
  trap '"$root/scripts/test-server.sh" stop "$server_state"' EXIT
  say "servidor Firebird próprio em 127.0.0.1:$port"

  cp "$build/korvinet" "$work/emb/"
  cp "$build/korvinet" "$work/tcp/"
}

# --- the benchmark databases --------------------------------------------------------------------
# bench_database ORDERS: the database of ORDERS orders in $build/bench-data/ORDERS/, made the
# first time and kept (made.txt says how long it took and when, phases.txt each phase);
# data_note[ORDERS] says which. A database of the earlier single folder moves into the folder
# of its size. The tool also writes the programs' ZEPHIRON.INI and settlement history.
declare -A data_note
bench_database() {
  local orders=$1 folder=$build/bench-data/$1 made_from made_text old_size
  if [ -f "$build/bench-data/zephiron.bd.demo" ]; then
    old_size=$(awk '{print $3}' "$build/bench-data/zephiron.bd.demo")
    mkdir -p "$build/bench-data/$old_size"
    mv "$build/bench-data/zephiron.bd" "$build/bench-data/zephiron.bd.demo" "$build/bench-data/$old_size/"
    [ ! -f "$build/bench-data/made.txt" ] || mv "$build/bench-data/made.txt" "$build/bench-data/$old_size/"
  fi
  mkdir -p "$folder"
  database=$folder/zephiron.bd
  say "banco de $orders pedidos"
  made_from=$(epoch_ms)
  made_text=$("$demo" --orders "$orders" --if-missing --database "$database" --ini "$work/emb" --phases)
  if grep -q "criado" <<<"$made_text"; then
    echo "$((($(epoch_ms) - made_from) / 1000)) s em $(date +%Y-%m-%d)" >"$folder/made.txt"
    grep '^  ' <<<"$made_text" >"$folder/phases.txt" || true
    data_note[$orders]="feito nesta execução em $(cut -d' ' -f1-2 "$folder/made.txt")"
  else
    data_note[$orders]="reutilizado (feito em $(cat "$folder/made.txt" 2>/dev/null || echo "?"))"
  fi
}
# use_database ORDERS: the programs' database becomes a fresh copy of that size's database
# (the server has no attachment to it between runs).
use_database() {
  [ -n "${data_note[$1]:-}" ] || bench_database "$1"
  database=$build/bench-data/$1/zephiron.bd
  rm -f "$main_db"
  cp "$database" "$main_db"
  sed "1s/: *\r\$/: 127.0.0.1\/$port\r/" "$work/emb/ZEPHIRON.INI" >"$work/tcp/ZEPHIRON.INI"
}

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

# name|title|steps (";" between commands; the last one builds)|the text control a text report
# fills|the report button of an order list by attendant, whose build also has the strict peer
builders=(
  "listped-atendente|Lista de pedidos por atendente|click BitBtn6;type MaskEdit1 $period_from;type MaskEdit2 $period_to;click BitBtn4||BitBtn6"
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
# builder_script NAME STEPS [EXTRA]: sets script (the builder's script file, which takes STEPS and
# then EXTRA) and build_line (the line of its last step, the one that builds).
builder_script() {
  script=$work/scripts/$1.txt
  script_of "$2${3:+;$3}" "$script"
  build_line=$(($(wc -l <<<"$sign_in") + $(tr ';' '\n' <<<"$2" | wc -l)))
}
# line_of FILE COMMAND [N]: the line of the script's Nth command (default the first) that is COMMAND.
line_of() { grep -n -x -- "$2" "$1" | sed -n "${3:-1}p" | cut -d: -f1; }

# --- numbers of the tables ----------------------------------------------------------------------
calc() { LC_NUMERIC=C awk "BEGIN {print ($1)}"; }
# num VALUE [DECIMALS]: with a decimal comma; "—" when there is no value.
num() { if [ -n "$1" ]; then LC_NUMERIC=C printf "%.${2:-1}f" "$1" | tr . ,; else echo "—"; fi; }
sec() { if [ -n "$1" ]; then num "$(calc "$1 / 1000")" "${2:-2}"; else echo "—"; fi; }
mb() { if [ -n "$1" ]; then num "$(calc "$1 / 1024")" 0; else echo "—"; fi; }
ratio() { if [ -n "$1" ] && [ -n "$2" ]; then calc "$1 / $2"; fi; }
larger() { if [ -z "$1" ]; then echo "$2"; elif [ -z "$2" ]; then echo "$1"; else calc "$1 > $2 ? $1 : $2"; fi; }
# verdict EXPR VALUE...: "sim" or "**não**"; "não medido" when a value is missing.
verdict() {
  local expr=$1 v
  shift
  for v in "$@"; do [ -n "$v" ] || { echo "não medido"; return; }; done
  if LC_NUMERIC=C awk "BEGIN {exit !($expr)}"; then echo sim; else echo "**não**"; fi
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
# The machine and the moment, the first rows of every table.
machine_rows() {
  local cpu
  cpu=$(lscpu | awk -F': *' '/^Model name/ {print $2; exit}')
  printf '| | |\n|---|---|\n'
  printf '| máquina | %s, %s núcleos, %s GB de RAM, Debian %s |\n' "$cpu" "$(nproc)" \
    "$(free -g | awk '/^Mem:/ {print $2}')" "$(cat /etc/debian_version)"
  printf '| data | %s, commit %s%s |\n' "$(date '+%Y-%m-%d %H:%M')" "$(git -C "$root" rev-parse --short HEAD)" \
    "$(git -C "$root" diff --quiet HEAD 2>/dev/null || echo ' com alterações')"
  printf '| carga da máquina | %s no fim (média de 1 min; outros processos rodavam ao mesmo tempo) |\n' \
    "$(cut -d' ' -f1 /proc/loadavg | tr . ,)"
}

# --- the strict peer of the order list ----------------------------------------------------------
# isql-fb staging the same RP_LISTPED rows with one INSERT ... SELECT, built by naive-orderlist
# from the source statement the builder uses (OrderListByAttendantStatement) and its mapping of
# the columns, then reading the staged rows back; the user's earlier rows taken away first, as
# the builder does. The delete and the read-back (its columns; the rows of the user the delete
# names) are the program's own statements from its capture; the staging must start from the
# very source statement the program sent. Timed by the engine, from the first statement to the
# last row read back.
# make_strict_peer NAME BUTTON: false (and said) when it cannot be made from the capture.
make_strict_peer() {
  local name=$1 button=$2 prefix=$work/peer/$1.strict statements n target failed source insert delete readback engine
  statements=
  while IFS=$'\t' read -r n target failed; do
    [ "$target" = "$main_db" ] && statements=$work/peer/$name.$n.sql
  done <"$work/peer/$name.targets"
  [ -n "$statements" ] || { say "  par estrito: a captura não tem comandos ao banco principal"; return 1; }
  "$build/bench/naive-orderlist" --strict-peer "$button" --from "$period_from" --to "$period_to" >"$prefix.made"
  source=$(sed -n 's/^source //p' "$prefix.made")
  insert=$(sed -n 's/^insert //p' "$prefix.made")
  if ! grep -q -i -F -x -- "$source;" "$statements"; then
    say "  par estrito: o programa não enviou a consulta de origem de naive-orderlist (veja $prefix.made e $statements)"
    return 1
  fi
  delete=$(grep -i -m1 '^delete from RP_LISTPED ' "$statements" | sed 's/;$//')
  readback=$(grep -i '^select .* from RP_LISTPED' "$statements" | grep -v -i 'max(' | tail -n 1 | sed 's/;$//')
  if [ -z "$delete" ] || [ -z "$readback" ]; then
    say "  par estrito: a captura não tem o delete ou a leitura de RP_LISTPED (veja $statements)"
    return 1
  fi
  # The rows of the user, as the delete names them; the program's read-back, which may read the
  # whole table, reads only those.
  local staged_where
  staged_where="WHERE ${delete#* [Ww][Hh][Ee][Rr][Ee] }"
  grep -q -i ' where ' <<<"$readback" || readback="$readback $staged_where"
  for engine in emb tcp; do
    target=$main_db
    [ "$engine" = tcp ] && target=127.0.0.1/$port:$main_db
    {
      printf "SET NAMES UTF8;\nCONNECT '%s' USER 'SYSDBA' PASSWORD '%s';\nOUTPUT /dev/null;\nSET TERM ^ ;\n" "$target" "$password"
      echo "SELECT RDB\$SET_CONTEXT('USER_SESSION', 'T0', CAST('NOW' AS TIMESTAMP)) FROM RDB\$DATABASE^"
      printf '%s^\n%s^\nCOMMIT^\n%s^\nOUTPUT^\n' "$delete" "$insert" "$readback"
      echo "SELECT 'ELAPSED', CAST(DATEDIFF(MILLISECOND FROM CAST(RDB\$GET_CONTEXT('USER_SESSION', 'T0') AS TIMESTAMP)" \
        "TO CAST('NOW' AS TIMESTAMP)) AS BIGINT) FROM RDB\$DATABASE^"
      echo "SELECT 'STAGED', COUNT(*) FROM RP_LISTPED $staged_where^"
    } >"$prefix.$engine.isql"
  done
  printf "CONNECT '%s' USER 'SYSDBA' PASSWORD '%s';\nSELECT 'STAGED', COUNT(*) FROM RP_LISTPED %s;\n" \
    "$main_db" "$password" "$staged_where" >"$prefix.count.isql"
}
# staged_rows NAME: the rows the last run staged for the user.
staged_rows() { isql-fb -q -i "$work/peer/$1.strict.count.isql" | awk '$1 == "STAGED" {print $2}'; }
# run_strict_peer NAME ENGINE TAG: "ms rows" of one strict peer run; false when isql-fb failed.
run_strict_peer() {
  local out=$work/runs/$3 ms rows
  isql-fb -q -i "$work/peer/$1.strict.$2.isql" >"$out.out" 2>"$out.err" || true
  ms=$(awk '$1 == "ELAPSED" {print $2}' "$out.out")
  rows=$(awk '$1 == "STAGED" {print $2}' "$out.out")
  if [ -z "$ms" ] || [ -z "$rows" ] || [ -s "$out.err" ]; then
    say "  o par estrito falhou: $3 (veja $out.err)"
    return 1
  fi
  echo "$ms $rows"
}

#!/usr/bin/env bash
# The benchmark behind "make bench". Every report builder runs over the whole period of the
# benchmark database through scripted runs of the real program ("output preview"), on the
# embedded engine and against a Firebird server of its own over TCP, next to its peer: the
# same statements sent by isql-fb in one script and one transaction; the order list by
# attendant also next to its strict peer, isql-fb staging the same rows with one INSERT ...
# SELECT and reading them back. Then the order list written the naive way (look-up, insert and
# commit per row), "ListPed" to PDF and the two workbooks next to LibreOffice converting the
# same rows from CSV, the start-up to the sign-in panel, the peak memory of every run and the
# longest pause of the event loop in every build. Prints one table of medians and keeps it in
# $BENCH_BUILD/bench-run/table.md. The same builders at two sizes: run-scale.sh.
#
#   BENCH_BUILD   the release build to measure (default build-bench)
#   BENCH_RUNS    runs of every measurement (default 2: three would pass the half hour)
#   BENCH_ORDERS  orders of the benchmark database (default 100000; each size has its own
#                 database in $BENCH_BUILD/bench-data/ORDERS/, made once)
#   BENCH_ONLY    names of the builders to run (default all; see the list in bench-lib.sh)
set -euo pipefail
trap 'echo "run-bench.sh: falhou na linha $LINENO" >&2' ERR
# shellcheck source=bench/bench-lib.sh
source "$(dirname "$0")/bench-lib.sh"
runs=${BENCH_RUNS:-2}
orders=${BENCH_ORDERS:-100000}

bench_setup "$build/bench-run"
use_database "$orders"

for entry in "${builders[@]}"; do
  IFS='|' read -r name title steps shown strict_button <<<"$entry"
  selected "$name" || continue
  builder_script "$name" "$steps" "${shown:+dump $shown}"
  say "$title"
  # A first run leaves the database as every later run finds it (staging rows of the last
  # build, the working copy of the ABC curve); the second gives the statements of the peer.
  run_program emb "$script" "$name.warm" || true
  strict=
  if run_program emb "$script" "$name.capture" "$work/sql/$name.log"; then
    make_peers "$name" "$build_line"
    if [ -n "$strict_button" ] && make_strict_peer "$name" "$strict_button"; then
      strict=1
      rec "staged:$name" "$(staged_rows "$name")"
    fi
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
      if [ -n "$strict" ] && read -r ms staged < <(run_strict_peer "$name" "$engine" "$name.strict.$engine.$r"); then
        rec "strict:$name:$engine" "$ms"
        rec "strict-staged:$name" "$staged"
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

table=$work/table.md
{
  machine_rows
  printf '| banco | %s pedidos, %s; cada execução do benchmark parte de uma cópia dele |\n' "$orders" "${data_note[$orders]}"
  printf '| medidas | medianas de %s execuções; tempos em segundos |\n\n' "$runs"

  echo '### Montagens'
  echo
  echo 'Execução por script do programa com `output preview`, do clique que monta até o relatório mostrado.'
  echo 'Par: os mesmos comandos (consultas, inserções e atualizações) enviados pelo isql-fb num script e numa transação,'
  echo 'os que alteram dados em blocos EXECUTE BLOCK (muitos por ida ao servidor); conta o tempo do Firebird, da primeira'
  echo 'consulta ao commit.'
  echo
  echo "| relatório | embutido | isql-fb | razão | TCP | isql-fb TCP | razão (meta ≤ $(num "$target_ratio" 1)) | memória (MB; meta < $target_rss_mb) | pausa (ms; meta ≤ $target_pause_ms) | mostrou | metas cumpridas? |"
  echo '|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---|'
  for entry in "${builders[@]}"; do
    IFS='|' read -r name title steps shown strict_button <<<"$entry"
    selected "$name" || continue
    be=$(median "build:$name:emb") bt=$(median "build:$name:tcp")
    pe=$(median "peer:$name:emb") pt=$(median "peer:$name:tcp")
    re=$(ratio "$be" "$pe") rt=$(ratio "$bt" "$pt")
    rss=$(larger "$(median "rss:$name:emb")" "$(median "rss:$name:tcp")")
    pause=$(larger "$(median "pause:$name:emb")" "$(median "pause:$name:tcp")")
    slow=$(larger "$be" "$bt")
    missed=()
    [ "$(verdict "$re <= $target_ratio" "$re")" = "**não**" ] && missed+=("razão embutido")
    [ "$(verdict "$rt <= $target_ratio" "$rt")" = "**não**" ] && missed+=("razão TCP")
    [ "$(verdict "$slow <= 60000" "$slow")" = "**não**" ] && missed+=("mais de 60 s")
    [ "$name" = inativos ] && [ "$(verdict "$slow < 30000" "$slow")" = "**não**" ] && missed+=("30 s")
    [ "$(verdict "$rss < $target_rss_mb * 1024" "$rss")" = "**não**" ] && missed+=(memória)
    [ "$(verdict "$pause <= $target_pause_ms" "$pause")" = "**não**" ] && missed+=(pausa)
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

  for entry in "${builders[@]}"; do
    IFS='|' read -r name title steps shown strict_button <<<"$entry"
    [ -n "$strict_button" ] && selected "$name" || continue
    echo "### $title: par estrito"
    echo
    echo 'Par estrito: o isql-fb faz a mesma preparação com um só comando, `INSERT INTO RP_LISTPED (...) SELECT ...` sobre a'
    echo 'consulta de origem que o programa envia (`OrderListByAttendantStatement`, as colunas como o programa as grava), depois de'
    echo 'apagar as linhas do usuário como o programa apaga, e relê as linhas preparadas com a consulta do próprio programa'
    echo '(saída em /dev/null); conta o tempo do Firebird, do primeiro comando à última linha lida.'
    echo
    echo '| motor | programa | par estrito | razão | linhas preparadas: programa / par | meta | cumprida? |'
    echo '|---|---:|---:|---:|---|---|---|'
    staged=$(median "staged:$name") peer_staged=$(median "strict-staged:$name")
    same_rows=$([ -n "$staged" ] && [ "$staged" = "$peer_staged" ] && echo 1 || echo 0)
    for engine in emb tcp; do
      label=embutido
      [ "$engine" = tcp ] && label=TCP
      b=$(median "build:$name:$engine") p=$(median "strict:$name:$engine")
      r=$(ratio "$b" "$p")
      met=$(verdict "$r <= $target_ratio" "$r")
      [ "$same_rows" = 1 ] || met="não comparável: o par não preparou as mesmas linhas"
      printf '| %s | %s | %s | %s | %s / %s | ≤ %s × | %s |\n' "$label" "$(sec "$b" 3)" "$(sec "$p" 3)" "$(num "$r" 2)" \
        "${staged:-—}" "${peer_staged:-—}" "$(num "$target_ratio" 1)" "$met"
      keep_worst "strict" "$([ "$same_rows" = 1 ] && echo "$r")" "$label" 1
    done
    echo
  done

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
  our_rate=$([ -n "$pdf_ms" ] && [ -n "$pdf_pages" ] && calc "$pdf_pages * 1000 / $pdf_ms" || true)
  lo_rate=$([ -n "$lo_pdf" ] && [ -n "$lo_pages" ] && calc "$lo_pages * 1000 / $lo_pdf" || true)
  pdf_ratio=$(ratio "$our_rate" "$lo_rate")
  printf '| "ListPed" em PDF | %s s, %s páginas: %s páginas por segundo | LibreOffice: %s s, %s páginas: %s páginas por segundo | %s × | ≥ 2 × | %s |\n' \
    "$(sec "$pdf_ms")" "${pdf_pages:-—}" "$(num "$our_rate" 0)" "$(sec "$lo_pdf")" "${lo_pages:-—}" "$(num "$lo_rate" 0)" \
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
  printf '| memória da execução das saídas (monta a lista e o fechamento, grava o PDF e as planilhas) | %s MB | — | — | < %s MB | %s |\n' \
    "$(mb "$rss_out")" "$target_rss_mb" "$(verdict "$rss_out < $target_rss_mb * 1024" "$rss_out")"
  out_pause=$(larger "$(median pdf-pause)" "$(larger "$(median xlsx-listped-pause)" "$(median xlsx-convenio-pause)")")
  printf '| maior pausa ao gravar o PDF e as planilhas | %s ms | — | — | ≤ %s ms | %s |\n' "$(num "$out_pause" 0)" \
    "$target_pause_ms" "$(verdict "$out_pause <= $target_pause_ms" "$out_pause")"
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
  printf '| toda montagem ≤ %s × o isql-fb, embutido | pior: %s × (%s) | %s |\n' "$(num "$target_ratio" 1)" \
    "$(num "${worst[ratio-emb]:-}" 2)" "${worst_name[ratio-emb]:-—}" \
    "$(overall "${worst[ratio-emb]:-0} <= $target_ratio" ratio-emb "$unmeasured_pairs")"
  printf '| toda montagem ≤ %s × o isql-fb, TCP | pior: %s × (%s) | %s |\n' "$(num "$target_ratio" 1)" \
    "$(num "${worst[ratio-tcp]:-}" 2)" "${worst_name[ratio-tcp]:-—}" \
    "$(overall "${worst[ratio-tcp]:-0} <= $target_ratio" ratio-tcp "$unmeasured_pairs")"
  if selected listped-atendente; then
    printf '| lista de pedidos por atendente ≤ %s × o par estrito (embutido e TCP) | pior: %s × (%s) | %s |\n' \
      "$(num "$target_ratio" 1)" "$(num "${worst[strict]:-}" 2)" "${worst_name[strict]:-—}" \
      "$(verdict "${worst[strict]:-0} <= $target_ratio" "${worst[strict]:-}")"
  fi
  printf '| lista de pedidos ≥ 50 × mais rápida por linha que o caminho ingênuo | pior: %s × (%s) | %s |\n' \
    "$(num "${worst[naive]:-}" 0)" "${worst_name[naive]:-—}" "$(verdict "${worst[naive]:-0} >= 50" "${worst[naive]:-}")"
  printf '| PDF ≥ 2 × mais páginas por segundo que o LibreOffice | %s × | %s |\n' "$(num "$pdf_ratio" 1)" \
    "$(verdict "$pdf_ratio >= 2" "$pdf_ratio")"
  printf '| PDF com não mais bytes por página que o LibreOffice | %s kB / %s kB | %s |\n' \
    "$(num "$([ -n "$our_bytes" ] && calc "$our_bytes / 1024")" 1)" \
    "$(num "$([ -n "$lo_page_bytes" ] && calc "$lo_page_bytes / 1024")" 1)" "$bytes_met"
  printf '| planilhas ≥ 2 × mais rápidas que o LibreOffice | pior: %s × (%s) | %s |\n' "$(num "${worst[book]:-}" 1)" \
    "${worst_name[book]:-—}" "$(verdict "${worst[book]:-0} >= 2" "${worst[book]:-}")"
  printf '| pico de memória < %s MB em qualquer relatório | pior: %s MB (%s) | %s |\n' "$target_rss_mb" \
    "$(mb "${worst[rss]:-}")" "${worst_name[rss]:-—}" \
    "$(overall "${worst[rss]:-0} < $target_rss_mb * 1024" rss "$unmeasured_builds")"
  printf '| clientes inativos com todos os nomes < 30 s | %s s | %s |\n' "$(sec "${worst[inactive]:-}")" \
    "$(verdict "${worst[inactive]:-0} < 30000" "${worst[inactive]:-}")"
  printf '| nenhuma montagem > 60 s | pior: %s s (%s) | %s |\n' "$(sec "${worst[slowest]:-}")" \
    "${worst_name[slowest]:-—}" "$(overall "${worst[slowest]:-0} <= 60000" slowest "$unmeasured_builds")"
  printf '| partida < 0,3 s | %s s | %s |\n' "$(sec "$startup" 3)" "$(verdict "$startup < 300" "$startup")"
  printf '| nenhuma pausa do laço de eventos > %s ms durante uma montagem | pior: %s ms (%s) | %s |\n' "$target_pause_ms" \
    "$(num "${worst[pause]:-}" 0)" "${worst_name[pause]:-—}" \
    "$(overall "${worst[pause]:-0} <= $target_pause_ms" pause "$unmeasured_builds")"
  printf '| make bench < 30 min | %s min | %s |\n' "$(num "$(calc "($finished - $started) / 60")" 1)" \
    "$(verdict "$finished - $started < 1800" "$finished")"
} >"$table"

cat "$table"
echo
echo "Medidas brutas: $results; saídas das execuções: $work/runs" >&2

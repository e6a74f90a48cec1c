#!/usr/bin/env bash
# The benchmark behind "make bench-scale": every report builder of run-bench.sh at two sizes of
# the benchmark database (100,000 and 1,000,000 orders), on the embedded engine and over TCP,
# by the same scripted runs of the real program. For each build its time, its peak memory (RSS,
# /usr/bin/time) and its longest pause of the event loop at both sizes and the ratio of the
# times, against the targets: memory under 150 MB at either size, the larger size within 11
# times the smaller one's time. Prints the table and keeps it in $BENCH_BUILD/bench-scale/table.md.
#
#   BENCH_BUILD         the release build to measure (default build-bench)
#   BENCH_RUNS          timed runs of every build at every size and engine (default 1)
#   BENCH_SCALE_ORDERS  the two sizes, the smaller first (default "100000 1000000"); each has
#                       its own database in $BENCH_BUILD/bench-data/ORDERS/, made once
#   BENCH_ONLY          names of the builders to run (default all; see the list in bench-lib.sh)
set -euo pipefail
trap 'echo "run-scale.sh: falhou na linha $LINENO" >&2' ERR
# shellcheck source=bench/bench-lib.sh
source "$(dirname "$0")/bench-lib.sh"
runs=${BENCH_RUNS:-1}
read -r small large <<<"${BENCH_SCALE_ORDERS:-100000 1000000}"
sizes="$small $large"
# 11 times the time for ten times the orders: the same allowance over linear at other sizes.
target_scale=$(calc "$target_scale / 10 * $large / $small")

bench_setup "$build/bench-scale"
# Both databases first: one made in this run does not count in the time of any build.
for orders in $sizes; do bench_database "$orders"; done

for orders in $sizes; do
  use_database "$orders"
  for entry in "${builders[@]}"; do
    IFS='|' read -r name title steps _ <<<"$entry"
    selected "$name" || continue
    builder_script "$name" "$steps"
    say "$title, $orders pedidos"
    # A first run leaves the database as every later run finds it (the staging rows of the
    # last build), at both sizes alike.
    run_program emb "$script" "$name.$orders.warm" || true
    for r in $(seq "$runs"); do
      for engine in emb tcp; do
        tag=$name.$orders.$engine.$r
        run_program "$engine" "$script" "$tag" || continue
        read -r ms pause < <(timing "$tag" "$build_line")
        rec "build:$orders:$name:$engine" "$ms"
        rec "pause:$orders:$name:$engine" "$pause"
        rec "rss:$orders:$name:$engine" "$(peak_kb "$tag")"
        grep '^PREVIEW: ' "$work/runs/$tag.out" | sed 's/^PREVIEW: //' | paste -sd';' >"$work/runs/$name.$orders.shows" || true
      done
    done
  done
done

# --- the table ----------------------------------------------------------------------------------
finished=$(date +%s)
export LC_NUMERIC=C
thousands() { sed ':a;s/\B[0-9]\{3\}\>/.&/;ta' <<<"$1"; }
table=$work/table.md
unmeasured=0
{
  machine_rows
  for orders in $sizes; do
    printf '| banco de %s pedidos | %s; cada tamanho parte de uma cópia dele |\n' "$(thousands "$orders")" "${data_note[$orders]}"
  done
  printf '| medidas | %s execução(ões) de cada montagem em cada tamanho e motor (a mediana), depois de uma primeira que deixa o banco como as seguintes o encontram |\n\n' "$runs"

  echo "### Escala: as montagens com $(num "$(calc "$large / $small")" 0) vezes mais pedidos"
  echo
  echo 'Execução por script do programa com `output preview`, do clique que monta até o relatório mostrado. Memória: o pico'
  echo '(RSS) da execução inteira do programa. Pausa: o maior intervalo em que o laço de eventos da janela não rodou durante a'
  echo "montagem. Razão: o tempo com $(thousands "$large") pedidos dividido pelo tempo com $(thousands "$small")."
  echo
  mem_head="memória (MB; meta < $target_rss_mb)" pause_head="pausa (ms; meta ≤ $target_pause_ms)"
  echo "| relatório | motor | $(thousands "$small"): tempo (s) | $mem_head | $pause_head | $(thousands "$large"): tempo (s) | $mem_head | $pause_head | razão dos tempos (meta ≤ $(num "$target_scale" 1)) | mostrou ($(thousands "$large")) | metas cumpridas? |"
  echo '|---|---|---:|---:|---:|---:|---:|---:|---:|---|---|'
  for entry in "${builders[@]}"; do
    IFS='|' read -r name title steps _ <<<"$entry"
    selected "$name" || continue
    for engine in emb tcp; do
      label=embutido
      [ "$engine" = tcp ] && label=TCP
      t1=$(median "build:$small:$name:$engine") t2=$(median "build:$large:$name:$engine")
      m1=$(median "rss:$small:$name:$engine") m2=$(median "rss:$large:$name:$engine")
      p1=$(median "pause:$small:$name:$engine") p2=$(median "pause:$large:$name:$engine")
      r=$(ratio "$t2" "$t1")
      rss=$(larger "$m1" "$m2") pause=$(larger "$p1" "$p2")
      missed=()
      [ "$(verdict "$rss < $target_rss_mb * 1024" "$rss")" = "**não**" ] && missed+=(memória)
      [ "$(verdict "$r <= $target_scale" "$r")" = "**não**" ] && missed+=(razão)
      [ "$(verdict "$pause <= $target_pause_ms" "$pause")" = "**não**" ] && missed+=(pausa)
      if [ ${#missed[@]} -gt 0 ]; then
        met="**não**: $(printf '%s, ' "${missed[@]}" | sed 's/, $//')"
      elif [ -z "$t1" ] || [ -z "$t2" ]; then
        met="não medido por inteiro"
      else
        met=sim
      fi
      if [ -z "$t1" ] || [ -z "$t2" ]; then unmeasured=$((unmeasured + 1)); fi
      printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$title" "$label" "$(sec "$t1" 3)" "$(mb "$m1")" \
        "$(num "$p1" 0)" "$(sec "$t2" 3)" "$(mb "$m2")" "$(num "$p2" 0)" "$(num "$r" 2)" \
        "$(cat "$work/runs/$name.$large.shows" 2>/dev/null || true)" "$met"
      keep_worst rss "$rss" "$title, $label" 1
      keep_worst scale "$r" "$title, $label" 1
      keep_worst pause "$pause" "$title, $label" 1
    done
  done
  echo

  echo '### Metas'
  echo
  echo '| meta | medido | cumprida? |'
  echo '|---|---|---|'
  printf '| pico de memória < %s MB em toda montagem, nos dois tamanhos | pior: %s MB (%s) | %s |\n' "$target_rss_mb" \
    "$(mb "${worst[rss]:-}")" "${worst_name[rss]:-—}" "$(overall "${worst[rss]:-0} < $target_rss_mb * 1024" rss "$unmeasured")"
  printf '| tempo com %s pedidos ≤ %s × o tempo com %s | pior: %s × (%s) | %s |\n' "$(thousands "$large")" "$(num "$target_scale" 1)" \
    "$(thousands "$small")" "$(num "${worst[scale]:-}" 2)" "${worst_name[scale]:-—}" \
    "$(overall "${worst[scale]:-0} <= $target_scale" scale "$unmeasured")"
  printf '| nenhuma pausa do laço de eventos > %s ms durante uma montagem | pior: %s ms (%s) | %s |\n' "$target_pause_ms" \
    "$(num "${worst[pause]:-}" 0)" "${worst_name[pause]:-—}" "$(overall "${worst[pause]:-0} <= $target_pause_ms" pause "$unmeasured")"
  printf '| duração do make bench-scale | %s min | — |\n' "$(num "$(calc "($finished - $started) / 60")" 1)"
} >"$table"

cat "$table"
echo
echo "Medidas brutas: $results; saídas das execuções: $work/runs" >&2

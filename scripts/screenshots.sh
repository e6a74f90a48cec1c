#!/usr/bin/env bash
# Makes the README's screenshots (docs/*.png): scripted runs of the built program, off the
# screen, on a demo database of its own in a scratch folder.
#   scripts/screenshots.sh [BUILD]
# Needs pdftoppm (poppler-utils) and pngquant, which makes the pictures a fraction of their size.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
docs=$(pwd)/docs
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
export KORVINET_DRIVE_C=$scratch/c KORVINET_SHARES=$scratch/rede XDG_CONFIG_HOME=$scratch/config
# A copy of the program with no ZEPHIRON.INI beside it: it reads the user's, as installed.
mkdir -p "$scratch/bin"
cp "$build/korvinet" "$scratch/bin/korvinet"
"$build/tools/korvinet-demo" --ini "$XDG_CONFIG_HOME/korvinet" >/dev/null
install -D -m 644 output/Korvinet.rav "$KORVINET_DRIVE_C/zephiron/rpt/korvinet.rav"

signin='clock 2026-12-12 10:00
type EditNome gerente
type EditSenhaU 1234
click BotOkSenha'

# window NAME COMMANDS: signs in, runs the commands, saves the window as docs/NAME.png.
window() {
  printf '%s\n%s\nwait\nscreenshot %s\n' "$signin" "$2" "$docs/$1.png" >"$scratch/$1.txt"
  "$scratch/bin/korvinet" --script "$scratch/$1.txt" 2>/dev/null
}
# page NAME COMMANDS: signs in, runs the commands that build a report into a PDF and saves
# its first page as docs/NAME.png, in grey, small.
page() {
  printf '%s\noutput pdf %s\n%s\n' "$signin" "$scratch/$1.pdf" "$2" >"$scratch/$1.txt"
  "$scratch/bin/korvinet" --script "$scratch/$1.txt" 2>/dev/null
  pdftoppm -f 1 -l 1 -singlefile -png -gray -r 60 "$scratch/$1.pdf" "$docs/$1"
}

# chart NAME COMMANDS: the same, for the last page of the report, where its chart is: in
# colour as docs/NAME.png and in grey, as a black-and-white printer gives it, as
# docs/verificacao/NAME-cinza.png.
chart() {
  printf '%s\noutput pdf %s\n%s\n' "$signin" "$scratch/$1.pdf" "$2" >"$scratch/$1.txt"
  "$scratch/bin/korvinet" --script "$scratch/$1.txt" 2>/dev/null
  local last
  last=$(pdfinfo "$scratch/$1.pdf" | awk '/^Pages:/ {print $2}')
  pdftoppm -f "$last" -l "$last" -singlefile -png -r 70 "$scratch/$1.pdf" "$docs/$1"
  pdftoppm -f "$last" -l "$last" -singlefile -png -gray -r 70 "$scratch/$1.pdf" "$docs/verificacao/$1-cinza"
}

printf 'clock 2026-12-12 10:00\ntype EditNome gerente\nwait\nscreenshot %s\n' "$docs/entrada.png" >"$scratch/entrada.txt"
"$scratch/bin/korvinet" --script "$scratch/entrada.txt" 2>/dev/null
window principal ''
window periodo 'click BitBtn6
type MaskEdit1 01/11/26
type MaskEdit2 30/11/26'
page lista-pedidos 'click BitBtn6
type MaskEdit1 01/11/26
type MaskEdit2 30/11/26
click BitBtn4'
page convenios 'click BitBtn7
type MaskEdit1 01/11/26
type MaskEdit2 30/11/26
click BitBtn4'
page uso-continuo 'click BitBtn2
type MaskEdit3 01/12/26
type MaskEdit4 31/12/26
click BitBtn13'
page rota 'click BitBtn1
type MaskEditDataI 20/11/26
type MaskEditHoraI 08:00
type MaskEditHoraF 18:45
click BotMontaRED'
page sugestao-compra 'click BitBtn20
type MaskEdit5 01/11/26
type MaskEdit8 01/12/26
key MaskEdit8 Enter
key Form1 Enter'
page indicacoes 'click BitBtn19
type MaskEdit3 01/11/26
type MaskEdit4 30/11/26
click BitBtn13'
page caixa 'click BitBtn25
type MaskEdit3 01/11/26
type MaskEdit4 30/11/26
click BitBtn13'
window ticket-medio 'click BitBtn26
type MaskEdit3 01/11/26
type MaskEdit4 30/11/26
click BitBtn13'
window comissoes 'click BitBtn27
type MaskEdit3 01/11/26
type MaskEdit4 30/11/26
click BitBtn13'
page curva-abc 'click BitBtn12
type MaskEdit3 01/11/26
type MaskEdit4 30/11/26
click BitBtn13'
window historico 'click BitBtn15
type EditMes 10
type EditAno 26
click BitBtn17'
window clientes-inativos 'tab Clientes
click BitBtn29
type MaskEdit7 01/01/26
type MaskEdit9 30/06/26
click BitBtn30'
chart grafico-curva-abc 'click BitBtn12
type MaskEdit3 01/11/26
type MaskEdit4 30/11/26
click BitBtn13'
chart grafico-caixa 'click BitBtn25
type MaskEdit3 01/11/26
type MaskEdit4 30/11/26
click BitBtn13'
chart grafico-ticket-medio 'click BitBtn26
type MaskEdit3 01/11/26
type MaskEdit4 30/11/26
click BitBtn13
click Bot_Imprimir'
chart grafico-comissoes 'click BitBtn27
type MaskEdit3 01/11/26
type MaskEdit4 30/11/26
click BitBtn13
click Bot_Imprimir'
pngquant --force --ext .png --quality 40-80 --speed 1 "$docs"/*.png "$docs"/verificacao/*-cinza.png
ls -l "$docs"

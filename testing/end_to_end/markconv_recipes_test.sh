#!/usr/bin/env bash
# Runs the README's batch recipes as they are written there, on scratch
# trees, twice: the second run converts nothing and prints nothing. Also
# after an interrupt: the check names each file left, and the command it
# shows for the file under way converts it.
# Usage: markconv_recipes_test.sh README COMMAND..., where COMMAND is
# markconv, behind the emulator in a cross build.
set -uo pipefail

readme=$1
shift
command=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/markconv-recipes.XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The recipe of that name: the sh block after its marker in the README.
recipe() {
  awk -v marker="<!-- recipe: $1 -->" '
    $0 == marker { found = 1; next }
    found && $0 == "```sh" { inside = 1; next }
    inside && $0 == "```" { exit }
    inside { print }' "$readme"
}
for name in run check loop; do
  [[ -n $(recipe "$name") ]] || fail "the README has no recipe $name"
done

# markconv as the recipes call it, by its name on the PATH; each start
# notes its process id in $work/pids.
mkdir "$work/bin"
{
  echo '#!/usr/bin/env bash'
  printf 'echo $$ >>%q\n' "$work/pids"
  printf 'exec %s "$@"\n' "$(printf '%q ' "${command[@]}")"
} >"$work/bin/markconv"
chmod +x "$work/bin/markconv"
export PATH=$work/bin:$PATH

# Runs the recipe in the current folder, in bash as a user would; its
# standard output goes to the file given, its standard error must stay
# empty.
run_recipe() {
  bash -c "$(recipe "$1")" >"$2" 2>"$work/err"
  [[ ! -s $work/err ]] || fail "$1 prints on the standard error: $(head -c 300 "$work/err")"
}

expect_file() {
  cmp -s "$1" <(printf "$2") || fail "$1 holds '$(head -c 200 "$1" | od -An -c | tr -s ' ')'"
}

expect_empty() {
  [[ ! -s $1 ]] || fail "$2 shows '$(head -c 300 "$1")'"
}

# A tree of templates: subfolders, lower case, a space, another extension,
# and one whose earlier LIS may not be replaced.
mkdir -p "$work/tree/DEPT01" "$work/tree/DEPT03/ARCHIVE" "$work/tree/With Space"
cd "$work/tree" || exit 1
printf 'top @UN@\r\n' >TOP.TXT
printf 'report @UF@\r\n' >DEPT01/REPORT.TXT
printf 'letter @D@\r\n' >DEPT01/letter.txt
printf 'doc @UN@\r\n' >DEPT01/REPORT.DOC
printf 'old @T@\r\n' >DEPT03/ARCHIVE/OLD.Txt
printf 'space @CA@\r\n' >'With Space/A B.TXT'
printf 'earlier' >DEPT03/ARCHIVE/OLD.LIS
chmod a-w DEPT03/ARCHIVE/OLD.LIS

run_recipe run console
expect_empty console "the run"
run_recipe check shown
expect_file shown 'not converted: ./DEPT03/ARCHIVE/OLD.Txt, now ./DEPT03/ARCHIVE/OLD.401: markconv ./DEPT03/ARCHIVE/OLD.401\n'
expect_file TOP.LIS 'top #UN#\r\n'
expect_file DEPT01/REPORT.LIS 'report #UF#\r\n'
expect_file DEPT01/letter.LIS 'letter #D#\r\n'
expect_file 'With Space/A B.LIS' 'space #CA#\r\n'
expect_file DEPT01/REPORT.DOC 'doc @UN@\r\n'
expect_file DEPT03/ARCHIVE/OLD.401 'old @T@\r\n'
# The command shown converts the file, once its LIS may be replaced.
chmod u+w DEPT03/ARCHIVE/OLD.LIS
redo=$(sed 's/.*: markconv //' shown)
eval "markconv $redo" >console
expect_file console 'File ./DEPT03/ARCHIVE/OLD.401 Converted.\r\n'
expect_file DEPT03/ARCHIVE/OLD.LIS 'old #T#\r\n'
# Again: nothing is left.
run_recipe run console
run_recipe check shown
expect_empty shown "the second check"
expect_empty log "the second run's log"

# The loop, on a folder of subfolders, then again with nothing left, and on
# a folder with no subfolder at all.
mkdir -p "$work/loop/A" "$work/loop/B" "$work/empty"
cd "$work/loop" || exit 1
printf '@UN@\r\n' >A/X.TXT
printf '@UF@\r\n' >B/Y.TXT
for round in 1 2; do
  run_recipe loop shown
  expect_empty shown "the loop, round $round"
done
expect_file A/X.LIS '#UN#\r\n'
expect_file B/Y.LIS '#UF#\r\n'
cd "$work/empty" || exit 1
run_recipe loop shown
expect_empty shown "the loop on an empty folder"
[[ -z $(ls) || $(ls) == shown ]] || fail "the loop left $(ls)"

# Ctrl-C in the middle of a run over files of 256 KiB: the check names
# every file left, and for the file under way, under its backup name, the
# command that converts it. A job with job control takes SIGINT as a
# foreground one does. An interrupt between two files leaves no file under
# way: the run is tried again, up to five times.
set -m
row=$(printf 'row @RN@ text of a template %.0s' {1..8})
text=$(for ((i = 0; i < 900; ++i)); do printf '%s\r\n' "$row"; done)$'\n'
converted=${text//@RN@/#RN#}
caught=no
for ((attempt = 0; attempt < 5; ++attempt)); do
  [[ $caught == yes ]] && break
  rm -rf "$work/big" "$work/pids"
  mkdir -p "$work/big/sub"
  cd "$work/big" || exit 1
  for ((i = 100; i < 160; ++i)); do
    printf '%s' "$text" >"sub/F$i.TXT"
  done
  bash -c "$(recipe run)" >/dev/null 2>"$work/err" &
  job=$!
  until [[ -e sub/F101.LIS ]]; do :; done
  kill -INT "$(head -n 1 "$work/pids")"
  wait "$job"
  run_recipe check shown
  under_way=$(grep -c ', now ' shown)
  [[ $under_way -le 1 ]] || fail "$under_way files under way: $(cat shown)"
  [[ -s shown ]] || continue  # ended before the interrupt
  while IFS= read -r line; do
    name=${line#not converted: }
    name=${name%%, now *}
    if [[ $line == *', now '* ]]; then
      caught=yes
      [[ ! -e $name && -e ${name%.TXT}.401 ]] ||
          fail "$name is not under its backup name"
      eval "markconv ${line##*: markconv }" >console
      expect_file console "File ${name%.TXT}.401 Converted.\r\n"
    else
      [[ -e $name ]] || fail "$name, shown as left, is gone"
    fi
  done <shown
  run_recipe run console
  run_recipe check shown
  expect_empty shown "the check after the rerun"
  for ((i = 100; i < 160; ++i)); do
    cmp -s "sub/F$i.401" <(printf '%s' "$text") || fail "sub/F$i.401 is not the original"
    cmp -s "sub/F$i.LIS" <(printf '%s' "$converted") || fail "sub/F$i.LIS is not the translation"
  done
done
set +m
[[ $caught == yes ]] || fail "no interrupt came while a file was under way"

# A job whose SIGINT its shell ignores, as a script's background job: the
# interrupt changes nothing. The reader waits a second, so markconv is held
# writing its lines into the full pipe when the interrupt comes.
mkdir "$work/ignored"
cd "$work/ignored" || exit 1
names=()
for ((i = 0; i < 4000; ++i)); do
  printf '@UN@\r\n' >"F$i.TXT"
  names+=("F$i.TXT")
done
rm -f "$work/pids"
{ bash -c 'trap "" INT; markconv "$@"; echo $? >status' bash "${names[@]}" |
    { sleep 1; cat >console; }; } &
job=$!
until [[ -s $work/pids ]]; do sleep 0.01; done
sleep 0.2
kill -INT "$(head -n 1 "$work/pids")"
wait "$job"
[[ $(cat status) == 0 ]] || fail "with SIGINT ignored, exit code $(cat status)"
[[ $(grep -c Converted console) -eq 4000 ]] ||
    fail "with SIGINT ignored, $(grep -c Converted console) of 4000 converted"

exit $((failures > 0))

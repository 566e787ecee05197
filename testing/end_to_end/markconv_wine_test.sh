#!/usr/bin/env bash
# Runs markconv.exe under Wine on real files: markconv_wine_test.sh CASE
# COMMAND..., where COMMAND is the emulator and markconv.exe. Each case works
# in a scratch directory of its own and exits 0 when all its checks hold, 1
# when one fails, 77 when the machine cannot set it up (a skip).
set -uo pipefail

case_name=$1
shift
command=("$@")
emulator=("${command[@]:0:${#command[@]}-1}")

work=$(mktemp -d "${TMPDIR:-/tmp}/markconv-wine.XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Runs markconv with the arguments given; its standard output goes to the
# file out, its exit code to $status. It never writes to the standard error.
run() {
  "${command[@]}" "$@" >out 2>err </dev/null
  status=$?
  [[ ! -s err ]] || fail "the standard error holds '$(head -c 200 err)'"
}

# The file holds exactly the bytes of the printf format given.
expect_file() {
  if ! cmp -s "$1" <(printf "$2"); then
    fail "$1 holds '$(od -An -c "$1" 2>/dev/null | tr -s ' ' | head -c 200)'"
  fi
}

expect_output() {
  expect_file out "$1"
  [[ $status -eq 0 ]] || fail "exit code $status"
}

# The name as a printf format that prints it: its backslashes doubled.
format_of() {
  local name=${1//\\/\\\\}
  printf '%s' "${name//%/%%}"
}

# The Windows path of a file in the Unix file system: on drive Z:, which Wine
# maps to /.
windows_path() {
  local path=${1//\//\\}
  printf 'Z:%s' "$path"
}

expect_missing() {
  for name in "$@"; do
    [[ ! -e $name ]] || fail "$name exists"
  done
}

report='Date @DD@.@DM@.@DY@\r\nTotal @TN@\r\n'
report_converted='Date #DD#.#DM#.#DY#\r\nTotal #TN#\r\n'

case "$case_name" in
  report)
    printf "$report" >REPORT.TXT
    run REPORT.TXT
    expect_output 'File REPORT.TXT Converted.\r\n'
    expect_file REPORT.401 "$report"
    expect_file REPORT.LIS "$report_converted"
    expect_missing REPORT.TXT
    run
    expect_output ''
    ;;

  existing_backup)
    printf "$report" >REPORT.TXT
    run REPORT.TXT
    # A second run on a new REPORT.TXT, and a file of the same stem: the
    # backup name is taken, so each named file is converted where it is.
    printf 'new @UN@\r\n' >REPORT.TXT
    printf 'doc @UF@\r\n' >REPORT.DOC
    run REPORT.TXT
    expect_output 'File REPORT.TXT Converted.\r\n'
    expect_file REPORT.LIS 'new #UN#\r\n'
    run REPORT.DOC
    expect_output 'File REPORT.DOC Converted.\r\n'
    expect_file REPORT.LIS 'doc #UF#\r\n'
    expect_file REPORT.401 "$report"
    expect_file REPORT.TXT 'new @UN@\r\n'
    expect_file REPORT.DOC 'doc @UF@\r\n'
    ;;

  output_is_the_file)
    # X.LIS beside X.401; Y.LIS a hard link to Y.TXT; z.lis, which is Z.LIS
    # to Windows, as names fold case.
    printf 'backup' >X.401
    printf 'only copy' >X.LIS
    printf 'linked' >Y.TXT
    ln Y.TXT Y.LIS
    printf 'folded' >Z.lis
    run X.LIS Y.TXT Z.lis
    expect_output 'cannot continue, error renaming #5\r\ncannot continue, error renaming #5\r\ncannot continue, error renaming #5\r\n'
    expect_file X.401 'backup'
    expect_file X.LIS 'only copy'
    expect_file Y.TXT 'linked'
    expect_file Z.lis 'folded'
    expect_missing Y.401 Z.401
    ;;

  read_only_output)
    printf "$report" >REPORT.TXT
    printf 'old output' >REPORT.LIS
    "${emulator[@]}" attrib +r REPORT.LIS >/dev/null 2>&1 </dev/null
    # Wine keeps the attribute as a file without write permission.
    [[ $(stat -c %A REPORT.LIS) != *w* ]] || fail "attrib +r did not take"
    printf '@T@' >NEXT.TXT
    run REPORT.TXT NEXT.TXT
    expect_output 'File NEXT.TXT Converted.\r\n'
    expect_file REPORT.401 "$report"
    expect_file REPORT.LIS 'old output'
    expect_file NEXT.LIS '#T#\r\n'
    expect_missing 'REPORT.$$$'
    ;;

  output_links)
    # The output name is replaced, never followed: a link that leads nowhere,
    # to a file in another folder, is not made to lead to a new file there; a
    # link to a file there, and another name of an earlier output, keep what
    # they had.
    mkdir elsewhere
    printf "$report" >X.TXT
    ln -s "$work/elsewhere/OUT.LIS" X.LIS
    printf "$report" >Y.TXT
    printf 'kept' >elsewhere/KEPT.LIS
    ln -s "$work/elsewhere/KEPT.LIS" Y.LIS
    printf "$report" >Z.TXT
    printf 'earlier' >Z.LIS
    ln Z.LIS Z.OLD
    run X.TXT Y.TXT Z.TXT
    expect_output 'File X.TXT Converted.\r\nFile Y.TXT Converted.\r\nFile Z.TXT Converted.\r\n'
    expect_missing elsewhere/OUT.LIS X.\$\$\$ Y.\$\$\$ Z.\$\$\$
    for name in X Y Z; do
      [[ -f $name.LIS && ! -L $name.LIS ]] || fail "$name.LIS is no file of its own"
      expect_file $name.LIS "$report_converted"
      expect_file $name.401 "$report"
    done
    expect_file elsewhere/KEPT.LIS 'kept'
    expect_file Z.OLD 'earlier'
    ;;

  passed_over)
    # Nothing that is not a file on a disk is touched: a missing name, a
    # directory, the device NUL, a FIFO (which must not hold the run).
    printf '@UN@\r\n' >A.TXT
    printf '@UF@' >B.TXT
    mkdir D.TXT
    mkfifo WAIT.TXT
    run A.TXT MISSING.TXT D.TXT NUL WAIT.TXT B.TXT
    expect_output 'File A.TXT Converted.\r\nFile B.TXT Converted.\r\n'
    expect_file A.LIS '#UN#\r\n'
    expect_file B.LIS '#UF#\r\n'
    expect_missing D.401 D.LIS MISSING.LIS NUL.401 WAIT.401 WAIT.LIS
    [[ -p WAIT.TXT ]] || fail "WAIT.TXT is no longer the FIFO"
    ;;

  wildcards)
    # The C runtime expands a pattern whatever the case of the names; one
    # that matches nothing stays as typed and is passed over.
    printf '@UN@' >a.txt
    printf '@UF@' >B.TXT
    printf '@UL@' >c.Txt
    printf '@HN@' >d.doc
    run '*.TXT' 'NONE*.TXT'
    [[ $status -eq 0 ]] || fail "exit code $status"
    sort out >sorted
    expect_file sorted 'File B.TXT Converted.\r\nFile a.txt Converted.\r\nFile c.Txt Converted.\r\n'
    expect_file a.LIS '#UN#\r\n'
    expect_file B.LIS '#UF#\r\n'
    expect_file c.LIS '#UL#\r\n'
    expect_file d.doc '@HN@'
    expect_missing a.txt B.TXT c.Txt d.401 NONE.401 NONE.LIS
    run '?.doc'
    expect_output 'File d.doc Converted.\r\n'
    ;;

  names)
    # Names as Windows writes them, with either separator: each file is
    # converted beside itself, under its whole name.
    mkdir sub dotted.d
    printf 'read @UN@\r\n' >sub/README
    printf 'other @UF@\r\n' >sub/OTHER
    printf '@CA@\r\n' >dotted.d/REPORT
    run '.\sub\README' 'sub/OTHER' 'dotted.d\REPORT'
    expect_output 'File .\\sub\\README Converted.\r\nFile sub/OTHER Converted.\r\nFile dotted.d\\REPORT Converted.\r\n'
    expect_file sub/README.401 'read @UN@\r\n'
    expect_file sub/README.LIS 'read #UN#\r\n'
    expect_file sub/OTHER.LIS 'other #UF#\r\n'
    expect_file dotted.d/REPORT.LIS '#CA#\r\n'
    expect_missing dotted.401 dotted.LIS .401 .LIS
    # Names are taken whole up to 4095 bytes, as on Linux. A longer name is
    # passed over, never cut onto another file: X.TXT of 4096 bytes beside
    # X.TX of 4095 (the ./ parts make them long; Windows resolves them).
    mkdir dd
    printf 'x' >dd/X.TXT
    printf 'x' >dd/X.TX
    pad=$(printf './%.0s' {1..2044})
    run "dd/${pad}X.TXT"
    expect_output ''
    # X.TX itself is taken, but its backup name would be longer: code 3,
    # and nothing is touched.
    run "dd/${pad}X.TX"
    expect_output 'cannot continue, error renaming #3\r\n'
    expect_file dd/X.TXT 'x'
    expect_file dd/X.TX 'x'
    expect_missing dd/X.401 dd/X.LIS
    # 4091 bytes, whose backup name has 4095: converted.
    printf '@D@' >dd/ZZZZ
    name="dd/${pad:4}ZZZZ"
    [[ ${#name} -eq 4091 ]] || fail "the name has ${#name} bytes"
    run "$name"
    expect_output "File $name Converted.\r\n"
    expect_file dd/ZZZZ.LIS '#D#\r\n'
    expect_file dd/ZZZZ.401 '@D@'
    ;;

  unicode_names)
    # Names beyond the ANSI code page: Greek, CJK, an emoji (a surrogate
    # pair), and one within it. Each is converted under its own name and its
    # backup keeps every byte, named and through a wildcard. Redirected, the
    # console line is in the OEM code page, 437 under Wine: ? for what it
    # cannot show (Wine puts one for each unit of the emoji's pair).
    names=(Ελλάδα.TXT 日本.TXT 😀.TXT Résumé.TXT)
    for name in "${names[@]}"; do
      printf '%s @UN@\r\n' "$name" >"$name"
    done
    run "${names[@]}"
    expect_output 'File ????\xeb\xe0.TXT Converted.\r\nFile ??.TXT Converted.\r\nFile ??.TXT Converted.\r\nFile R\x82sum\x82.TXT Converted.\r\n'
    mkdir globbed
    for name in "${names[@]}"; do
      stem=${name%.TXT}
      expect_file "$stem.401" "$name @UN@\r\n"
      expect_file "$stem.LIS" "$name #UN#\r\n"
      expect_missing "$name"
      printf '%s @UF@\r\n' "$name" >"globbed/$name"
    done
    cd globbed || exit 1
    run '*.TXT'
    [[ $status -eq 0 ]] || fail "exit code $status"
    LC_ALL=C sort out >sorted
    expect_file sorted 'File ??.TXT Converted.\r\nFile ??.TXT Converted.\r\nFile ????\xeb\xe0.TXT Converted.\r\nFile R\x82sum\x82.TXT Converted.\r\n'
    for name in "${names[@]}"; do
      stem=${name%.TXT}
      expect_file "$stem.401" "$name @UF@\r\n"
      expect_file "$stem.LIS" "$name #UF#\r\n"
      expect_missing "$name"
    done
    ;;

  long_paths)
    # Ten folders of 36 characters: paths of more than 370, past the 260 of
    # MAX_PATH, relative and absolute, with either separator and with . and
    # .. parts. Each file is converted beside itself.
    path=''
    for letter in a b c d e f g h i j; do
      path+=$(printf "$letter%.0s" {1..36})/
    done
    mkdir -p "$path"
    back=${path//\//\\}
    given=("${path}REL.TXT" "${back}BACK.TXT" "$(windows_path "$work/${path}")ABS.TXT"
           "Z:$work/${path}SLASH.TXT" "./${path}../${path: -37}DOTS.TXT")
    expected=''
    for name in "${given[@]}"; do
      stem=${name##*[/\\]}
      stem=${stem%.TXT}
      printf '%s @UN@\r\n' "$stem" >"$path$stem.TXT"
      expected+="File $(format_of "$name") Converted.\r\n"
    done
    [[ ${#given[0]} -gt 300 ]] || fail "the path has ${#given[0]} characters"
    run "${given[@]}"
    expect_output "$expected"
    for name in "${given[@]}"; do
      stem=${name##*[/\\]}
      stem=${stem%.TXT}
      expect_file "$path$stem.401" "$stem @UN@\r\n"
      expect_file "$path$stem.LIS" "$stem #UN#\r\n"
      expect_missing "$path$stem.TXT"
    done
    ;;

  console)
    # On a console, the line goes as UTF-16 to WriteConsoleW; Wine started on
    # a terminal (script makes one) writes it there in UTF-8. Redirected by
    # cmd after chcp, the line is in the code page chosen.
    if ! script -qec true /dev/null </dev/null >/dev/null 2>&1; then
      echo "skipped: script makes no terminal here"
      exit 77
    fi
    printf '@UN@\r\n' >Résumé.TXT
    printf '@UF@\r\n' >日本.TXT
    printf '@UL@\r\n' >Ελλάδα.TXT
    quoted=$(printf '%q ' "${command[@]}")
    script -qec "stty cols 1000 2>/dev/null; $quoted Résumé.TXT 日本.TXT" \
        /dev/null </dev/null >terminal 2>&1
    status=$?
    [[ $status -eq 0 ]] || fail "exit code $status on the terminal"
    # The text, without the terminal's control sequences and CRs.
    perl -pe 's/\e\[[0-9;?]*[a-zA-Z]//g; s/\e\][^\a]*\a//g; s/\r//g' \
        terminal >shown
    expect_file shown 'File Résumé.TXT Converted.\nFile 日本.TXT Converted.\n'
    expect_file Résumé.LIS '#UN#\r\n'
    expect_file 日本.LIS '#UF#\r\n'
    exe=$(windows_path "${command[-1]}")
    for code_page in 65001 1253; do
      printf '@UL@\r\n' >Ελλάδα.TXT
      rm -f Ελλάδα.401
      script -qec "$(printf '%q ' "${emulator[@]}") cmd /c 'chcp $code_page >NUL & $exe Ελλάδα.TXT >redirected'" \
          /dev/null </dev/null >/dev/null 2>&1
      if [[ $code_page == 65001 ]]; then
        expect_file redirected 'File Ελλάδα.TXT Converted.\r\n'
      else
        expect_file redirected 'File \xc5\xeb\xeb\xdc\xe4\xe1.TXT Converted.\r\n'
      fi
      expect_file Ελλάδα.LIS '#UL#\r\n'
    done
    ;;

  full_disk)
    # A small tmpfs in a mount namespace of its own, mapped as drive E:. The
    # wineserver opens the files, so it has to run in that namespace: a
    # prefix of its own gets one there. It shares the files of drive C: by
    # hard links and has its own registry, drives (C:, E:, Z: for /) and
    # record of where its wineserver is.
    if [[ $(id -u) -ne 0 ]] || ! unshare -m true 2>/dev/null; then
      echo "skipped: needs root and mount namespaces"
      exit 77
    fi
    text='' converted=''
    for ((i = 0; i < 1500; ++i)); do
      text+="row $i @RN@ @D@ text\r\n"
      converted+="row $i #RN# #D# text\r\n"
    done
    printf "$text" >text
    printf "$converted" >converted
    mkdir prefix prefix/dosdevices disk
    cp -al "$WINEPREFIX/drive_c" prefix/
    cp "$WINEPREFIX"/*.reg "$WINEPREFIX/.update-timestamp" prefix/
    ln -s ../drive_c prefix/dosdevices/c:
    ln -s "$work/disk" prefix/dosdevices/e:
    ln -s / prefix/dosdevices/z:
    WINEPREFIX=$work/prefix unshare -m bash -c '
      set -u
      mount --make-rprivate /
      wineserver -p </dev/null >/dev/null 2>&1
      problems=""
      for ((kib = 44; kib <= 100; kib += 4)); do
        # Every other size with an earlier output, which stays whole.
        for earlier in no yes; do
          mount -t tmpfs -o size=${kib}k tmpfs disk || exit 1
          cp text disk/IN.TXT
          [[ $earlier == yes ]] && printf "earlier" >disk/IN.LIS
          "$@" "E:\\IN.TXT" >out 2>/dev/null </dev/null
          status=$?
          at=" at ${kib}k, earlier output: $earlier;"
          cmp -s text disk/IN.401 || problems+=" backup changed$at"
          if cmp -s converted disk/IN.LIS; then
            printf "File E:\\\\IN.TXT Converted.\r\n" >expected
          else
            full=yes
            : >expected
            if [[ $earlier == yes ]]; then
              [[ $(cat disk/IN.LIS) == earlier ]] ||
                  problems+=" the earlier output changed$at"
            else
              [[ ! -e disk/IN.LIS ]] || problems+=" an output was left$at"
            fi
          fi
          [[ ! -e disk/IN.\$\$\$ ]] || problems+=" the new file stays$at"
          cmp -s expected out || problems+=" console shows $(cat -v out)$at"
          [[ $status -eq 0 ]] || problems+=" exit code $status$at"
          umount disk
        done
      done
      wineserver -k </dev/null >/dev/null 2>&1
      wineserver -w </dev/null >/dev/null 2>&1
      [[ -n ${full:-} ]] || problems+=" the disk never filled"
      echo "$problems" >problems
    ' bash "${command[@]}"
    [[ -s problems ]] || fail "the scenario did not finish"
    [[ $(cat problems) == '' ]] || fail "$(cat problems)"
    ;;

  ctrl_c)
    # Ctrl-C in the console reaches a Wine process as SIGINT. It ends the
    # run at once with 255: every line shown is whole, and every file keeps
    # its bytes under its name or its backup name.
    count=400
    for ((i = 0; i < count; ++i)); do
      printf "$report" >"F$i.TXT"
      names+=("F$i.TXT")
      expected+="File F$i.TXT Converted.\r\n"
    done
    "${command[@]}" "${names[@]}" >out 2>err </dev/null &
    pid=$!
    for ((tries = 0; tries < 2000; ++tries)); do
      [[ -e F0.LIS ]] && break
      sleep 0.01
    done
    sleep 0.1
    kill -INT "$pid"
    wait "$pid"
    status=$?
    [[ $status -eq 255 ]] || fail "exit code $status"
    [[ ! -s err ]] || fail "the standard error holds '$(head -c 200 err)'"
    printf "$expected" >all
    lines=$(grep -c . out)
    [[ $lines -gt 0 && $lines -lt $count ]] ||
        fail "$lines of $count files reported: not interrupted in the middle"
    cmp -s -n "$(stat -c %s out)" all out || fail "the output is no prefix"
    [[ $(tail -c 2 out | od -An -c | tr -d ' ') == '\r\n' ]] ||
        fail "the last line is not whole"
    for ((i = 0; i < count; ++i)); do
      if cmp -s "F$i.TXT" <(printf "$report"); then continue; fi
      cmp -s "F$i.401" <(printf "$report") || fail "F$i lost its bytes"
    done
    for ((i = 0; i < lines; ++i)); do
      expect_file "F$i.LIS" "$report_converted"
    done
    # An output is there whole or not at all, and no new file stays.
    for ((i = lines; i < count; ++i)); do
      [[ ! -e F$i.LIS ]] || expect_file "F$i.LIS" "$report_converted"
    done
    stray=(F*.\$*)
    [[ ! -e ${stray[0]} ]] || fail "new files stay: ${stray[*]}"
    ;;

  kernel)
    # A kernel this processor does not run (no x86-64 one runs neon) is
    # refused before any file is touched: one line on the standard error,
    # exit code 2. A kernel it runs is run.
    printf "$report" >REPORT.TXT
    MARKCONV_KERNEL=neon "${command[@]}" REPORT.TXT >out 2>err </dev/null
    status=$?
    [[ $status -eq 2 ]] || fail "exit code $status"
    [[ ! -s out ]] || fail "the standard output holds '$(head -c 200 out)'"
    refusal="markconv: MARKCONV_KERNEL=neon names no kernel this processor runs"
    [[ $(tr -d '\r' <err) == "$refusal; it runs: "*scalar ]] ||
        fail "the standard error holds '$(head -c 200 err)'"
    [[ $(wc -l <err) -eq 1 ]] || fail "not one line on the standard error"
    expect_file REPORT.TXT "$report"
    expect_missing REPORT.401 REPORT.LIS
    MARKCONV_KERNEL=scalar run REPORT.TXT
    expect_output 'File REPORT.TXT Converted.\r\n'
    expect_file REPORT.LIS "$report_converted"
    ;;

  *)
    echo "no case $case_name" >&2
    exit 2
    ;;
esac

exit $((failures > 0))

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

# Waits up to 30 seconds for the file to appear.
wait_for() {
  for ((tries = 0; tries < 3000; ++tries)); do
    [[ -e $1 ]] && return 0
    sleep 0.01
  done
  return 1
}

# Runs markconv with the arguments after "--" while hold_files, given the
# arguments before it, holds the files they name from the start of the run
# to its end; what hold_files reports is left in the file reader.
run_held() {
  local hold=()
  while [[ $1 != -- ]]; do
    hold+=("$1")
    shift
  done
  shift
  "${emulator[@]}" "$HOLD_FILES" READY STOP "${hold[@]}" >reader 2>&1 \
      </dev/null &
  local holder=$!
  wait_for READY || fail "the reader did not start"
  run "$@"
  : >STOP
  wait "$holder"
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
    # markconv expands a pattern whatever the case of the names; one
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

  short_names)
    # Wine gives every name that is no 8.3 name a short name of its own, as
    # a volume that keeps short names does (dir /x shows them), and finds
    # the file under it as under its long name. The LIS name DATA~KL3.LIS
    # of the template DATA~KL3.TXT is then the short name of DATA.LISTING:
    # refused with 5, nothing touched.
    printf 'UNRELATED PRECIOUS' >DATA.LISTING
    printf 'annual @UN@\r\n' >'Annual Report.TXT'
    "${emulator[@]}" cmd /c 'dir /x' </dev/null 2>/dev/null | tr -d '\r' >listing
    alias=$(awk '$NF == "DATA.LISTING" { print $(NF - 1) }' listing)
    annual=$(awk '$NF == "Report.TXT" { print $(NF - 2) }' listing)
    [[ $alias == *~*.LIS && $annual == *~*.TXT ]] ||
        fail "no short names in $(cat listing)"
    stem=${alias%.LIS}
    printf 'tmpl @UN@\r\n' >"$stem.TXT"
    run "$stem.TXT"
    expect_output 'cannot continue, error renaming #5\r\n'
    expect_file DATA.LISTING 'UNRELATED PRECIOUS'
    expect_file "$stem.TXT" 'tmpl @UN@\r\n'
    expect_missing "$stem.401" "$alias"
    # A file named by its short name is renamed under that name: its long
    # name goes, its text stays.
    run "$annual"
    expect_output "File $annual Converted.\r\n"
    expect_file "${annual%.TXT}.401" 'annual @UN@\r\n'
    expect_file "${annual%.TXT}.LIS" 'annual #UN#\r\n'
    expect_missing 'Annual Report.TXT'
    ;;

  hidden_output)
    # The new LIS keeps the attributes of the one it replaces: Wine keeps
    # them in an extended attribute (attrib shows them).
    attributes() {
      "${emulator[@]}" cmd /c attrib "$1" </dev/null 2>/dev/null |
          tr -d '\r' | cut -c1-10
    }
    printf "$report" >REPORT.TXT
    printf 'old output' >REPORT.LIS
    "${emulator[@]}" attrib +h REPORT.LIS >/dev/null 2>&1 </dev/null
    [[ $(attributes REPORT.LIS) == *H* ]] || fail "attrib +h did not take"
    printf "$report" >PLAIN.TXT
    printf 'old output' >PLAIN.LIS
    run REPORT.TXT PLAIN.TXT
    expect_output 'File REPORT.TXT Converted.\r\nFile PLAIN.TXT Converted.\r\n'
    expect_file REPORT.LIS "$report_converted"
    [[ $(attributes REPORT.LIS) == *H* ]] ||
        fail "REPORT.LIS is no longer hidden: '$(attributes REPORT.LIS)'"
    [[ $(attributes PLAIN.LIS) != *H* ]] || fail "PLAIN.LIS became hidden"
    ;;

  new_file_readers)
    # Another program opens every new file for reading as it appears,
    # without delete sharing, and holds it 30 ms, as indexers, virus
    # scanners and backup agents do, while 100 files of 400 KB are
    # converted. It never gets in: every file is converted, no new file
    # stays.
    count=100
    yes 'row @UN@ @D@ text of a template' | head -n 14000 | sed 's/$/\r/' >text
    sed 's/@UN@/#UN#/; s/@D@/#D#/' text >converted
    names=() expected=''
    for ((i = 0; i < count; ++i)); do
      cp text "F$i.TXT"
      names+=("F$i.TXT")
      expected+="File F$i.TXT Converted.\r\n"
    done
    run_held 30 '*.$$$' -- "${names[@]}"
    tr -d '\r' <reader >seen
    expect_output "$expected"
    for ((i = 0; i < count; ++i)); do
      cmp -s text "F$i.401" || fail "F$i.401 is not the original"
      cmp -s converted "F$i.LIS" || fail "F$i.LIS is not the translation"
    done
    stray=(F*.\$*)
    [[ ! -e ${stray[0]} ]] || fail "new files stay: ${stray[*]}"
    read -r _ seen _ opened <seen
    [[ ${seen:-0} -gt 0 ]] || fail "the reader saw no new file: $(cat seen)"
    [[ ${opened:-1} -eq 0 ]] || fail "the reader opened $opened new files"
    ;;

  held_named_file)
    # A named file that another program holds without delete sharing
    # cannot be renamed: 162, and the file is left alone.
    printf "$report" >REPORT.TXT
    run_held 0 REPORT.TXT -- REPORT.TXT
    [[ $(tr -d '\r' <reader) == 'seen 1 opened 1' ]] ||
        fail "the reader: $(cat reader)"
    expect_output 'cannot continue, error renaming #162\r\n'
    expect_file REPORT.TXT "$report"
    expect_missing REPORT.401 REPORT.LIS 'REPORT.$$$'
    ;;

  quoted_patterns)
    # In cmd, a pattern in double quotes, as a folder with a space needs,
    # or with the quotes around a part of it, is still a pattern. (The
    # commands go through a batch file: cmd takes its quotes as typed.)
    mkdir 'My Templates'
    printf '@UN@' >'My Templates/A.TXT'
    printf '@UF@' >'My Templates/b.txt'
    printf '@HN@' >'My Templates/C.DOC'
    printf '@UL@' >D.TXT
    exe=$(windows_path "${command[-1]}")
    printf '@"%s" "My Templates\\*.TXT" >out1\r\n@"%s" "My Templates"\\?.DOC >out2\r\n@"%s" "*.TXT" "NONE*.TXT" >out3\r\n' \
        "$exe" "$exe" "$exe" >run.cmd
    "${emulator[@]}" cmd /c run.cmd </dev/null >/dev/null 2>&1
    sort out1 >sorted
    expect_file sorted 'File My Templates\\A.TXT Converted.\r\nFile My Templates\\b.txt Converted.\r\n'
    expect_file out2 'File My Templates\\C.DOC Converted.\r\n'
    expect_file out3 'File D.TXT Converted.\r\n'
    expect_file 'My Templates/A.LIS' '#UN#\r\n'
    expect_file 'My Templates/b.LIS' '#UF#\r\n'
    expect_file 'My Templates/C.LIS' '#HN#\r\n'
    expect_file D.LIS '#UL#\r\n'
    expect_missing 'My Templates/A.TXT' 'My Templates/C.DOC' D.TXT NONE.401
    ;;

  console_events)
    # Ctrl-Break, the console's closing, logoff and shutdown, sent as
    # Windows sends them while a large file is converted: the new file goes,
    # the original is whole under its backup name, and the program ends
    # with 255 (Ctrl-Break) or STATUS_CONTROL_C_EXIT, as Windows ends a
    # program on the others.
    yes 'row @UN@ @D@ text of a large template' | head -n 3000000 | sed 's/$/\r/' >text
    exe=$(windows_path "${command[-1]}")
    for event in 1 2 5 6; do
      code=3221225786
      [[ $event -eq 1 ]] && code=255
      cp text BIG.TXT
      rm -f BIG.401 BIG.LIS
      "${emulator[@]}" "$CONSOLE_EVENT" "$event" 'BIG.$$$' "$exe" BIG.TXT \
          >out 2>status </dev/null
      [[ $(tr -d '\r' <status) == "exit $code" ]] ||
          fail "event $event: $(tr -d '\r' <status)"
      [[ ! -s out ]] || fail "event $event: the console shows $(cat out)"
      cmp -s text BIG.401 || fail "event $event: BIG.401 is not the original"
      expect_missing 'BIG.$$$' BIG.LIS BIG.TXT
    done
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

  help)
    # /? alone asks for help: what the program does, its version, where the
    # manual is; nothing is touched. It is never a pattern, so the one-letter
    # files in the drive's root stay: the scratch folder is that root, as
    # drive M:, for the run.
    printf '@UN@' >Q
    printf '@UF@' >X
    printf "$report" >A.TXT
    drive=$WINEPREFIX/dosdevices/m:
    if [[ -e $drive || -L $drive ]]; then
      echo "skipped: drive M: is taken in the Wine prefix"
      exit 77
    fi
    ln -s "$work" "$drive"
    trap 'rm -f "$drive"; chmod -R u+w "$work"; rm -rf "$work"' EXIT
    # The path of the build holds no space: cmd takes it unquoted.
    exe=$(windows_path "${command[-1]}")
    at_root() {
      "${emulator[@]}" cmd /c "M: && cd \\ && $*" </dev/null 2>/dev/null
    }
    [[ $(at_root cd | tr -d '\r') == 'M:\' &&
       $(at_root dir /b Q | tr -d '\r') == Q ]] ||
        { echo "skipped: Wine maps no drive M: here"; exit 77; }
    at_root "$exe /? >out"
    status=$?
    [[ $status -eq 0 ]] || fail "/?: exit code $status"
    tr -d '\r' <out >shown
    [[ $(head -n 1 shown) == "markconv $MARKCONV_VERSION: "* ]] ||
        fail "/? shows '$(head -n 1 shown)'"
    grep -q 'markconv\.txt' shown || fail "/? names no manual: $(cat shown)"
    [[ $(wc -l <shown) -le 8 ]] || fail "/? shows more than a few lines"
    # Among other names it is a name that Windows cannot hold: passed over.
    at_root "$exe /? A.TXT >out"
    expect_file out 'File A.TXT Converted.\r\n'
    expect_file Q '@UN@'
    expect_file X '@UF@'
    expect_missing Q.401 Q.LIS X.401 X.LIS
    # --help is a name on Windows, as any other.
    run --help
    expect_output ''
    ;;

  own_program)
    # markconv.exe unpacked among the templates, its folder's every file
    # named: the program, and another name of it, are passed over.
    mkdir app
    cp "${command[-1]}" app/markconv.exe
    ln app/markconv.exe app/SAME.TXT
    printf "$report" >app/A.TXT
    "${emulator[@]}" app/markconv.exe 'app\*.*' app/markconv.exe >out 2>err \
        </dev/null
    status=$?
    [[ ! -s err ]] || fail "the standard error holds '$(head -c 200 err)'"
    expect_output 'File app\\A.TXT Converted.\r\n'
    cmp -s "${command[-1]}" app/markconv.exe || fail "markconv.exe changed"
    expect_missing app/markconv.401 app/markconv.LIS app/SAME.401 app/SAME.LIS
    expect_file app/A.LIS "$report_converted"
    ;;

  held_output)
    # An earlier LIS that a viewer holds open. Held without delete sharing,
    # it stays, and the conversion fails without a word. Shared for deleting,
    # it is replaced where Windows renames with POSIX semantics; Wine 8
    # refuses them (87), and its rename, as Windows's without them, refuses
    # a file held open: then it stays too. Either way the backup is whole, no
    # new file stays, and the line is shown only for the new LIS.
    for sharing in '' delete; do
      rm -f READY STOP REPORT.401
      printf "$report" >REPORT.TXT
      printf 'earlier' >REPORT.LIS
      run_held 0 REPORT.LIS $sharing -- REPORT.TXT
      [[ $(tr -d '\r' <reader) == 'seen 1 opened 1' ]] ||
          fail "the reader: $(cat reader)"
      expect_file REPORT.401 "$report"
      expect_missing REPORT.TXT 'REPORT.$$$'
      if [[ $sharing == delete ]] && cmp -s REPORT.LIS <(printf "$report_converted"); then
        expect_output 'File REPORT.TXT Converted.\r\n'
      else
        [[ $sharing == delete ]] &&
            echo "the earlier LIS held sharing deletion stays: no POSIX semantics here"
        expect_output ''
        expect_file REPORT.LIS 'earlier'
      fi
    done
    ;;

  held_for_writing)
    # A named file that another program holds open for writing is passed
    # over, as a file that cannot be opened: markconv reads a file no one
    # writes.
    printf "$report" >REPORT.TXT
    printf "$report" >NEXT.TXT
    run_held 0 REPORT.TXT write -- REPORT.TXT NEXT.TXT
    [[ $(tr -d '\r' <reader) == 'seen 1 opened 1' ]] ||
        fail "the writer: $(cat reader)"
    expect_output 'File NEXT.TXT Converted.\r\n'
    expect_file REPORT.TXT "$report"
    expect_missing REPORT.401 REPORT.LIS
    ;;

  recipes)
    # README.txt's batch file, as written there, run twice in a folder of
    # templates: the first run names the file that was renamed to its
    # backup but not converted (its LIS read-only), with the command that
    # converts it; the second converts nothing and prints nothing.
    awk '/^      @echo off\r?$/ { inside = 1 } inside && /^\r?$/ { exit }
         inside { sub(/^      /, ""); print }' \
        "$(dirname "$0")/../../packaging/windows/README.txt" | tr -d '\r' |
        sed 's/$/\r/' >convert.cmd
    grep -q 'markconv \*.TXT' convert.cmd || fail "no batch file in README.txt"
    cp "${command[-1]}" markconv.exe
    printf '@UN@\r\n' >A.TXT
    printf '@UF@\r\n' >'B B.txt'
    printf '@D@\r\n' >C.TXT
    printf 'doc' >D.DOC
    printf 'earlier' >C.LIS
    "${emulator[@]}" attrib +r C.LIS >/dev/null 2>&1 </dev/null
    for round in 1 2; do
      "${emulator[@]}" cmd /c convert.cmd >out 2>err </dev/null
      [[ ! -s err ]] || fail "round $round: the standard error holds '$(head -c 200 err)'"
      if [[ $round == 1 ]]; then
        expect_file out 'not converted: C.TXT, now C.401: markconv "C.401"\r\n'
      else
        expect_file out ''
      fi
    done
    expect_file A.LIS '#UN#\r\n'
    expect_file 'B B.LIS' '#UF#\r\n'
    expect_file C.401 '@D@\r\n'
    expect_file C.LIS 'earlier'
    expect_file D.DOC 'doc'
    ;;

  *)
    echo "no case $case_name" >&2
    exit 2
    ;;
esac

exit $((failures > 0))

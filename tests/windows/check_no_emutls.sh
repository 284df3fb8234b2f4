#!/usr/bin/env bash
# Proves that the project's own Windows code keeps no thread-local variable.
#
#   tests/windows/check_no_emutls.sh [build-win64]
#
# mingw-w64 emulates thread-local storage: each such variable becomes a control
# object __emutls_v.<name>, and every use calls __emutls_get_address, which
# allocates the thread's copy on first use. Reporting must not allocate, and a
# failure reported from another thread (a stack overflow on Windows) must see the
# dialogue's pending I/O error, not a fresh copy. So no static library or object
# file of the build tree may reference __emutls_get_address or define an
# __emutls_v. object. (The runtime's exception support, linked into the executable,
# uses its own; that one is not ours and is not looked at.)
# X86_64_MINGW_NM names another nm. Exit status: 0 when clean, 1 when something was
# found, 2 when there was nothing to look at or nm failed.
set -uo pipefail

BUILD=${1:-build-win64}
NM=${X86_64_MINGW_NM:-x86_64-w64-mingw32-nm}

mapfile -t files < <(find "$BUILD" \( -name '*.a' -o -name '*.obj' -o -name '*.o' \) \
  -not -path '*/wine-prefix/*' -type f | sort)
if ((${#files[@]} == 0)); then
  echo "no static libraries or object files under $BUILD" >&2
  exit 2
fi

status=0
for file in "${files[@]}"; do
  # -A puts the file (and archive member) in front of every symbol: the last two
  # fields are the symbol's type and name. On i686 names carry one more underscore.
  if ! symbols=$("$NM" -A "$file" 2>&1); then
    echo "$NM failed on $file: $symbols" >&2
    status=2
    continue
  fi
  found=$(awk '
    $NF ~ /^_?__emutls_get_address$/ && $(NF - 1) == "U" { print "  uses   " $0; next }
    $NF ~ /^_?__emutls_v\./ && $(NF - 1) != "U" { print "  defines " $0 }
  ' <<<"$symbols")
  if [[ -n $found ]]; then
    echo "emulated thread-local storage in $file:" >&2
    echo "$found" >&2
    ((status == 0)) && status=1
  fi
done

if ((status == 0)); then
  echo "no emulated thread-local storage in ${#files[@]} libraries and objects under $BUILD"
fi
exit "$status"

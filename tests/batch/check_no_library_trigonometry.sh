#!/usr/bin/env bash
# The batch program prints figures that must have the same digits on every processor,
# so it takes no sine, cosine, arctangent, hypotenuse, exponential, logarithm or power
# from the C library (whose last bits differ between libraries): it has its own in
# geodesy/plane_trig.h. Fails when the executable defines one of them (a static link
# brings the library's code in) or refers to one (a dynamic link).
#
#   tests/batch/check_no_library_trigonometry.sh path/to/wciecie-batch
# Exit status: 0 none there, 1 one is there, 77 nm is missing (the test is skipped).
set -euo pipefail
[[ $# == 1 && -f $1 ]] || { echo "usage: $0 path/to/wciecie-batch" >&2; exit 2; }
command -v nm >/dev/null || { echo "skipped: nm is missing"; exit 77; }

names='(sin|cos|tan|sincos|asin|acos|atan|atan2|hypot|exp|exp2|expm1|log|log2|log10|log1p|pow|cbrt|sinh|cosh|tanh)'
# The symbols' names, with any version (sin@GLIBC_2.2.5) and the variants a C library
# keeps for one processor (__sin_fma) or one precision (sinl) taken as the routine.
symbols=$({ nm "$1" 2>/dev/null || true; nm -D "$1" 2>/dev/null || true; } | awk '{ print $NF }' | sed 's/@.*//')
found=$(grep -xE "(__)?${names}[fl]?(_fma|_fma4|_avx2|_sse2|_finite)?" <<<"$symbols" | sort -u || true)
if [[ -n $found ]]; then
  echo "wciecie-batch takes these from the C library:" $found >&2
  exit 1
fi
echo "no C library transcendental in $1"

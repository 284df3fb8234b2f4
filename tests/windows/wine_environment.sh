# Sourced by the wine runners: the runner program, the time after which a run is a
# hang, a headless and quiet wine, and a work folder removed at the end ($WORK).
RUNNER=${WCIECIE_RUNNER:-wine}
# A run that takes longer than this is a hang, not a slow start.
RUN_TIMEOUT=${WCIECIE_RUN_TIMEOUT:-60}

# Headless and quiet: no display, no wine diagnostics on the program's stderr, and
# no offer to install the .NET or HTML engines into a new prefix.
unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

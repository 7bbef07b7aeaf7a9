# Sourced by the scripted runs under Xvfb (scripts/smoke.sh, scripts/screenshot.sh) with $tmp
# set to their temporary folder: a private home, runtime folder and work base, so nothing of
# the user's is touched, and the accessibility bus on for Qt.
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" TAV_WORK_BASE="$tmp/work"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
# In a sanitizer build: libxkbcommon hands strndup X atom names that end without a NUL at the
# given length, which AddressSanitizer's strict string checks report although strndup stops
# there. The tests keep the strict checks for our own code.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}"
fi
unset QT_LOGGING_RULES
# The AT-SPI helpers of the driving scripts (scripts/atspi_walk.py).
export TAV_SCRIPTS="$PWD/scripts"

#!/bin/bash
# The real program on a virtual X display, driven as a user would: Record (the
# acquisition starts and records), STOP, a typed path in the save dialog (the
# recording moves there and is shown), screenshot; New; Open the saved file,
# screenshot. The plot areas of the two screenshots must be the same picture.
#
# Usage: record-save-open-xvfb.sh PROGRAM [SHOT_FOLDER]
# Exit 77 (skipped) when the X tools are missing; the reason is printed.
set -u
program=${1:?usage: $0 PROGRAM [SHOT_FOLDER]}
shots=${2:-}

if [ -z "${KVX_INSIDE_XVFB:-}" ]; then
    for tool in xvfb-run xdotool import compare; do
        if ! command -v "$tool" > /dev/null; then
            echo "SKIPPED: $tool is not installed (packages xvfb, xauth, xdotool, imagemagick)"
            exit 77
        fi
    done
    KVX_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d /tmp/kvx-xvfb-XXXXXX)
[ -n "$shots" ] || shots=$work
mkdir -p "$shots"
export HOME=$work/home  # the settings and the temporary recording file go here
mkdir -p "$HOME"
unset QT_QPA_PLATFORM
saved=$work/saved.VNdat
# Where the program records before the save moves the recording away.
temporary="$HOME/KVX4100 REC/KVXTemp.VNdat"
# A recording's fixed layout: the header, then whole blocks.
headerBytes=1612
blockBytes=7240
# The whole blocks of a recording file (none while it is not there).
wholeBlocks() {
    local size
    size=$(stat -c %s "$1" 2> /dev/null) || size=$headerBytes
    echo $(((size - headerBytes) / blockBytes))
}

app=
finish() {
    [ -n "$app" ] && kill "$app" 2> /dev/null && wait "$app" 2> /dev/null
    [ "$shots" = "$work" ] || rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "FAILED: $*"
    import -window root "$shots/failure.png" 2> /dev/null
    exit 1
}

# Waits (up to 60 s: a sanitizer build on a busy machine is slow) until `condition` succeeds.
waitFor() {
    local what=$1
    shift
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    fail "timed out waiting for $what"
}
visibleWindows() { xdotool search --onlyvisible --pid "$app" 2> /dev/null | sort; }
# A visible top-level window of the program other than the main window.
dialogWindow() { visibleWindows | grep -vx "$main" | head -1; }
dialogShown() { [ -n "$(dialogWindow)" ]; }
dialogGone() { [ -z "$(dialogWindow)" ]; }
fileExists() { [ -s "$1" ]; }
# The title names the shown file (it changes when the load has finished).
titleNames() { xdotool getwindowname "$main" | grep -qF -- "- $1"; }
titleNamesNoFile() { ! xdotool getwindowname "$main" | grep -qF -- " - "; }
# The plot area of the main window at 1280 x 1024 (inside the grid's frame).
plotOf() { convert "$1" -crop 800x600+235+74 +repage "$2"; }
# A screenshot once the plot has settled: the pane repaints on its 50 ms timer
# after the fill thread's fill, so the plot must look the same twice running
# (and, when given, differ from the plot of the step before).
samePlot() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
shot() {
    local previous=$shots/$1-previous-plot.png before=${2:-}
    import -window root "$shots/$1.png"
    plotOf "$shots/$1.png" "$previous"
    for _ in $(seq 120); do
        sleep 0.5
        import -window root "$shots/$1.png"
        plotOf "$shots/$1.png" "$shots/$1-plot.png"
        if samePlot "$previous" "$shots/$1-plot.png" && { [ -z "$before" ] || ! samePlot "$before" "$shots/$1-plot.png"; }; then
            rm -f "$previous"
            return 0
        fi
        mv "$shots/$1-plot.png" "$previous"
    done
    fail "the plot of $1 did not settle"
}
windowShown() { visibleWindows | grep -qx "$1"; }
windowGone() { ! windowShown "$1"; }
# Types `text` into the dialog shown now, presses Enter and waits until it has gone.
typeInDialog() {
    local dialog
    dialog=$(dialogWindow)
    xdotool key --window "$dialog" ctrl+a
    xdotool type --window "$dialog" --delay 20 "$1"
    # The path completer's list, when it shows, takes an Enter of its own: Enter
    # again while the dialog is still shown (up to 60 s). An Enter the dialog had
    # not yet read reaches a dialog that has gone and is lost.
    for _ in $(seq 30); do
        xdotool key --window "$dialog" Return 2> /dev/null
        for _ in $(seq 20); do
            windowGone "$dialog" && return 0
            sleep 0.1
        done
    done
    fail "the dialog did not take the path $1"
}
# Clicks OK (at the box's lower right) on the message box shown now and waits
# until it has gone (a synthetic Enter does not always reach a box without focus).
confirmMessage() {
    local box WIDTH HEIGHT
    box=$(dialogWindow)
    eval "$(xdotool getwindowgeometry --shell "$box")"
    xdotool mousemove --window "$box" $((WIDTH - 52)) $((HEIGHT - 24)) click 1
    waitFor "the message to close" windowGone "$box"
}
# The start of a recording leaves a marker beside the temporary file.
recordingBegun() { [ -e "$temporary.recording" ]; }
# More than `count` whole blocks recorded in the temporary file.
recordedMoreThan() { [ "$(wholeBlocks "$temporary")" -gt "$1" ]; }
# Record is enabled once the program has connected to the simulated logger and
# disabled while it records: press it until the recording has begun.
startRecording() {
    for _ in $(seq 60); do
        recordButton
        for _ in $(seq 10); do
            recordingBegun && return 0
            sleep 0.1
        done
    done
    fail "timed out waiting for the recording to begin"
}
# Toolbar buttons of the main window at 1280 x 1024.
clickAt() { xdotool mousemove --window "$main" "$1" "$2" click 1; }
newButton() { clickAt 29 38; }
openButton() { clickAt 62 38; }
recordButton() { clickAt 452 38; }
stopButton() { clickAt 486 38; }

"$program" --simulate > "$work/program.log" 2>&1 &
app=$!
waitFor "the main window" bash -c "xdotool search --onlyvisible --pid $app > /dev/null 2>&1"
main=$(visibleWindows | head -1)

startRecording
waitFor "more than 120 recorded blocks" recordedMoreThan 120
stopButton
waitFor "the save dialog of the recording" dialogShown
typeInDialog "$saved"
waitFor "the saved file" fileExists "$saved"
waitFor "the saved message" dialogShown
confirmMessage
waitFor "the title to name the saved file" titleNames "$saved"
shot after-save  # the recording, moved to the chosen file, is shown from its start

newButton
waitFor "the title without a file" titleNamesNoFile
shot after-new "$shots/after-save-plot.png"

openButton
waitFor "the open dialog" dialogShown
typeInDialog "$saved"
waitFor "the title to name the opened file" titleNames "$saved"
shot after-open "$shots/after-new-plot.png"

blocks=$(wholeBlocks "$saved")
echo "saved file: $(stat -c %s "$saved") bytes, $blocks blocks"
# After the whole blocks, the recording's trailer and nothing else.
magic=$(tail -c +$((headerBytes + blocks * blockBytes + 1)) "$saved" | head -c 7)
[ "$magic" = "KVXmeta" ] || fail "the saved file's whole blocks are not followed by its trailer"
[ "$blocks" -gt 100 ] || fail "only $blocks blocks were recorded"

# The same data at the same place: the two plots are the same picture.
differing=$(compare -metric AE "$shots/after-save-plot.png" "$shots/after-open-plot.png" null: 2>&1)
echo "plot pixels differing between after-save and after-open: $differing"
[ "$differing" = "0" ] || fail "the opened file does not show what was saved"
# And the plot had something on it that New had cleared.
cleared=$(compare -metric AE "$shots/after-save-plot.png" "$shots/after-new-plot.png" null: 2>&1)
echo "plot pixels differing between after-save and after-new: $cleared"
[ "${cleared%%.*}" -gt 1000 ] 2> /dev/null || fail "the plot showed no traces after the save"
echo "screenshots in $shots"
exit 0

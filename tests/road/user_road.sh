#!/usr/bin/env bash
# The road a user walks, taken as a user takes it: the built program runs on a
# virtual X display (with a window manager, or without one), and every step is
# a real mouse click or key press (xdotool) into a window found by its
# caption. The program handles its input in the order given, so steps follow
# each other without pauses; only windows and finished work are waited for.
#
#   start on a large ledger: the splash shows its picture, the keys pressed
#   meanwhile reach no window, the login's focus rectangle follows Tab, and
#   Esc at the login ends the program;
#   then log in; add a ledger row on the entry page; search for it; preview the
#   whole ledger from the print page, turn to the last page and back, close
#   the preview with Esc; preview the rows found and close it with its Close
#   button; print them to a PDF file through the print dialog; leave by the
#   menu's exit command; read the ledger file back with mdb-export.
#
# Usage: user_road.sh PROGRAM LEDGER_FIXTURE LARGE_LEDGER_FIXTURE [--no-window-manager]
# The large ledger keeps the splash up long enough to be looked at.
# Without a window manager the windows are raised and focused by the program
# alone, and the close box is left out (the window manager draws it).
# Keeps the pictures of a failed run in $ROAD_KEEP (when set).
set -euo pipefail

program=$(realpath "$1")
[ -f "$2" ] || { echo "FAILED: missing shared test file $2" >&2; exit 1; }
fixture=$(realpath "$2")
large_fixture=$(realpath "$3")
window_manager=openbox
[ "${4:-}" = --no-window-manager ] && window_manager=none
splash_picture=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../forms/pictures/splash.jpg")

work=$(mktemp -d)
pids=()
cleanup() {
    local status=$?
    if ((status != 0)) && [ -n "${ROAD_KEEP:-}" ]; then
        mkdir -p "$ROAD_KEEP" && cp -r "$work"/. "$ROAD_KEEP"/ || true
    fi
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND" >&2' ERR

step() { echo "--- $*"; }
fail() {
    echo "FAILED: $*" >&2
    shoot "failure" || true
    [ -f "$work/program.log" ] && tail -20 "$work/program.log" >&2
    exit 1
}

# --- The display, the window manager and the program -----------------------

# A display of its own, so the test runs beside others.
exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec {display_fd}>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

if [ "$window_manager" = openbox ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || fail "openbox did not start"
fi

shoot() { import -window root "$work/$1.png" 2>/dev/null; }

# Runs a command until it succeeds, for up to $1 seconds; then fails with $2.
wait_until() {
    local deadline=$((SECONDS + $1)) message=$2
    shift 2
    until "$@"; do
        ((SECONDS < deadline)) || fail "$message"
        sleep 0.1
    done
}

showing_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 | grep .; }
no_showing_window() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
is_active() { [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ]; }

# Whether window $1 stands in front of window $2: later in the window
# manager's stacking list (bottom first), or without one, earlier among the
# root's children as xwininfo lists them (top first).
in_front() {
    local order
    if [ "$window_manager" = openbox ]; then
        order=$(xprop -root _NET_CLIENT_LIST_STACKING)
    else
        order=$(xwininfo -root -children | awk '$1 ~ /^0x/ { list = $1 " " list } END { print list }')
    fi
    [[ "${order##*"$(printf '0x%x' "$2")"}" == *"$(printf '0x%x' "$1")"* ]]
}

# Prints the id of the showing window whose caption matches $1, once there is one.
wait_window() { wait_until "${2:-20}" "no window captioned '$1'" showing_window "$1"; }
wait_gone() { wait_until 20 "the window '$1' is still there" no_showing_window "$1"; }
wait_active() { wait_until 10 "window $1 ('$(xdotool getwindowname "$1")') did not become active" is_active "$1"; }

# Clicks at x, y of a window's client area.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# Keeps the pointer off the windows, so no hover shows in a picture.
park_pointer() { xdotool mousemove 1279 1023; }

# A digest of a part of a window: WIDTHxHEIGHT+X+Y (all of it without one).
digest() {
    import -window "$1" ${2:+-crop "$2"} +repage -format '%#' info: 2>/dev/null
}

# Waits until a window (or the part $2 of it) stops changing: one second
# without a change.
wait_still() {
    local before after deadline=$((SECONDS + 60))
    before=$(digest "$1" "${2:-}")
    while ((SECONDS < deadline)); do
        sleep 0.5
        after=$(digest "$1" "${2:-}")
        if [ "$after" = "$before" ]; then
            sleep 0.5
            [ "$(digest "$1" "${2:-}")" = "$after" ] && return 0
        fi
        before=$after
    done
    fail "window $1 keeps changing"
}

# The preview's tool bar buttons from the left, one line each: the first and
# last column and the darkest grey of a run of columns holding text in the
# bar (a disabled button's text is grey, an enabled one's black).
toolbar_buttons() {
    import -window "$1" png:- 2>/dev/null |
        convert png:- -crop 500x14+0+8 +repage -colorspace gray -depth 8 txt:- |
        awk -F'[,:() ]+' '
            NR > 1 { v = $3 + 0; if (!($1 in m) || v < m[$1]) m[$1] = v }
            END {
                for (x = 0; x < 500; x++) {
                    if (!(x in m) || m[x] >= 205) continue
                    if (n && x <= last + 8) { if (m[x] < dark) dark = m[x] }
                    else { if (n) print start, last, dark; start = x; dark = m[x]; n++ }
                    last = x
                }
                if (n) print start, last, dark
            }'
}
# The x of the middle of the button $2 from the right (1 is the last).
button_x() { toolbar_buttons "$1" | tail -n "$2" | head -n1 | awk '{ print int(($1 + $2) / 2) }'; }

# Waits until the preview has made every page: its Setup button, the last
# but one, turns from grey to black; then until nothing changes.
wait_pages() {
    local deadline=$((SECONDS + 300))
    until toolbar_buttons "$1" | tail -n2 | head -n1 | awk '{ exit !($3 < 100) }'; do
        ((SECONDS < deadline)) || fail "the preview did not finish its pages"
        sleep 0.3
    done
    wait_still "$1"
}

# Starts the program on a copy of the ledger $1, in $work; its process is
# $program_pid.
start_program() {
    cp "$1" "$work/tarv.mdb"
    chmod u+w "$work/tarv.mdb"
    (
        cd "$work"
        # The print dialog offers a PDF file in the home folder. Leaks are the
        # unit tests' to find; here the exit status is the program's own.
        HOME="$work" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
            exec "$program"
    ) >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
}
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
# Waits for the program to end and fails unless its exit status is 0.
wait_program_end() {
    wait_until 20 "the program did not end" program_ended
    wait "$program_pid" || fail "the program ended with status $?"
}

# --- The splash and the login's buttons, on a large ledger ------------------------

step "the splash shows its picture until the login window comes"
start_program "$large_fixture"
# The 300 x 200 splash stands in the middle of the 1280 x 1024 screen.
splash_area=300x200+490+412
# Whether the screen's middle shows the splash picture: next to no difference
# (root mean square, 0 to 1) from the picture itself.
splash_shows() {
    import -window root -crop "$splash_area" +repage "$work/splash.png" 2>/dev/null || return 1
    no_showing_window '^登录$' || fail "the login window came before the splash showed its picture"
    compare -metric RMSE "$work/splash.png" "$splash_picture" null: 2>&1 |
        awk -F'[()]' '{ exit !($2 != "" && $2 < 0.05) }'
}
wait_until 60 "the splash never showed its picture" splash_shows

step "keys pressed during start-up reach no window"
# Esc with the pointer over the splash (which has the keys where no window
# manager hands them out): were it kept for the login window, it would end
# the program there.
no_showing_window '^登录$' || fail "the splash went before a key could be pressed on it"
xdotool mousemove 640 512 key Escape
login=$(wait_window '^登录$' 60)
wait_active "$login"
park_pointer
wait_still "$login"
program_ended && fail "a key pressed during start-up reached the login window"

step "the login's focus rectangle follows Tab"
# Pictures of "登录" and "取消", at 32, 128 and 136, 128 (75 x 25 each).
login_buttons() { echo "$(digest "$login" 75x25+32+128) $(digest "$login" 75x25+136+128)"; }
on_login_button=$(login_buttons)
import -window "$login" "$work/login-focus-on-login.png" 2>/dev/null
# Both pictures change as the focus goes from "登录" to "取消".
moved_from() {
    local before_login before_cancel now_login now_cancel
    read -r before_login before_cancel <<<"$1"
    read -r now_login now_cancel <<<"$(login_buttons)"
    [ "$now_login" != "$before_login" ] && [ "$now_cancel" != "$before_cancel" ]
}
xdotool key Tab
wait_until 10 "the focus rectangle did not move to '取消' with Tab" moved_from "$on_login_button"
on_cancel_button=$(login_buttons)
import -window "$login" "$work/login-focus-on-cancel.png" 2>/dev/null
# Round the name box and the password box back to "登录".
back_on_login() { [ "$(login_buttons)" = "$on_login_button" ]; }
xdotool key Tab Tab Tab
wait_until 10 "the focus rectangle did not come back to '登录' with Tab" back_on_login
[ "$on_cancel_button" != "$on_login_button" ] || fail "the login's buttons look the same wherever the focus is"

step "Esc at the login ends the program"
xdotool key Escape
wait_program_end
wait_gone '^登录$'

start_program "$fixture"

# --- Log in ------------------------------------------------------------------

step "log in"
login=$(wait_window '^登录$' 60)
wait_active "$login"
# The name box shows the first user, admin; the password goes in its box,
# 80, 80 (121 x 24) in the window, and Enter presses "登录".
click "$login" 140 92
xdotool type --delay 20 secret
xdotool key Return
main=$(wait_window '^Brivane应用程序$')
wait_active "$main"
wait_gone '^登录$'

# Places in the main window: the pages lie below the menu bar and the tab row,
# their controls where the layouts put them.
page_x=4
page_y=41
on_page() { click "$main" $((page_x + $1)) $((page_y + $2)); }
tab() { click "$main" "$1" 30; }
query_tab=115 print_tab=190
# All but the status bar, whose clock changes every second.
above_status_bar=951x470+0+0

park_pointer
wait_still "$main" "$above_status_bar"
# The entry page's label "合同号：", which no other page shows there.
entry_label=65x20+20+60
entry_page_digest=$(digest "$main" "$entry_label")
shoot 1-logged-in

entry_page_shows() { [ "$(digest "$main" "$entry_label")" = "$entry_page_digest" ]; }

# Presses "打印数据" on the print page and waits for the preview to be active
# and to have made its pages; the preview's window is left in $preview.
open_preview() {
    tab $print_tab
    on_page 517 20
    preview=$(wait_window '^Print Preview$')
    wait_active "$preview"
    park_pointer
    wait_pages "$preview"
}

# --- A new row on the entry page ----------------------------------------------

step "add a row on the entry page"
on_page 452 380            # "添加记录"
on_page 138 28             # the contract number's box
xdotool type --delay 20 'ROAD-77'
on_page 365 27             # the voucher number's box
xdotool type --delay 20 'V-ROAD'
on_page 545 380            # "保存修改"
park_pointer
shoot 2-row-saved

# --- The whole ledger in the preview: pages, Esc ------------------------------

step "preview the whole ledger"
open_preview
in_front "$preview" "$main" || fail "the preview opened behind the main window"
shoot 3-preview

# A click on a window brings it to the front (without a window manager the
# program raises it): the main window's status bar, beside the preview, and
# then the preview's page, above the main window.
step "click the main window, then the preview"
eval "$(xdotool getwindowgeometry --shell "$main")"
click "$main" 100 $((HEIGHT - 9))
wait_active "$main"
wait_until 5 "the main window clicked stays behind the preview" in_front "$main" "$preview"
click "$preview" 250 60
wait_active "$preview"
wait_until 5 "the preview clicked stays behind the main window" in_front "$preview" "$main"
park_pointer
first_page=$(digest "$preview")

step "turn to the last page and back"
xdotool key End
wait_still "$preview"
last_page=$(digest "$preview")
[ "$last_page" != "$first_page" ] || fail "End did not turn to the last page"
xdotool key Home
wait_still "$preview"
[ "$(digest "$preview")" = "$first_page" ] || fail "Home did not come back to the first page"

step "close the preview with Esc"
xdotool key Escape
wait_gone '^Print Preview$'
wait_active "$main"
wait_still "$main" "$above_status_bar"
shoot 4-after-esc
entry_page_shows || fail "the entry page does not show after the preview closed"

# --- Search, preview the rows found, close with the Close button ---------------

step "search for the new row"
tab $query_tab
on_page 188 21             # the query page's search box
xdotool type --delay 20 'ROAD-77'
on_page 329 22             # "查询"

step "preview the rows found"
open_preview
shoot 5-preview-found

step "close the preview with its Close button"
close_x=$(button_x "$preview" 1)
[ -n "$close_x" ] || fail "no tool bar in the preview"
click "$preview" "$close_x" 15
wait_gone '^Print Preview$'
wait_active "$main"
park_pointer
wait_still "$main" "$above_status_bar"
entry_page_shows || fail "the entry page does not show after the Close button"

# --- Print to a PDF file through the print dialog ------------------------------

step "print the rows found to a PDF file"
open_preview
# Print, Setup, Close are the last three buttons.
print_x=$(button_x "$preview" 3)
click "$preview" "$print_x" 15
dialog=$(wait_window '^Print$')
wait_active "$dialog"
park_pointer
wait_still "$dialog"
shoot 6-print-dialog
xdotool key Return          # "Print", to the PDF file it offers
printed() { [ -s "$work/print.pdf" ] && no_showing_window '^Print$'; }
wait_until 60 "no PDF was printed" printed
pdfinfo "$work/print.pdf" >"$work/pdfinfo.txt"
grep -Eq '^Pages: +1$' "$work/pdfinfo.txt" || fail "the PDF has not one page: $(cat "$work/pdfinfo.txt")"
grep -Eq '^Page size: +842 x 595' "$work/pdfinfo.txt" || fail "the PDF is not A4 landscape"
pdftotext -layout "$work/print.pdf" "$work/print.txt"
for text in Haldrin ROAD-77 V-ROAD '记录总数：' '当前页码：'; do
    grep -q -- "$text" "$work/print.txt" || fail "the PDF does not show '$text'"
done
grep -Eq '记录总数： *1( |$)' "$work/print.txt" || fail "the PDF does not count one row"

if [ "$window_manager" = openbox ]; then
    step "close the preview with its close box"
    wait_active "$preview"
    xdotool key alt+F4           # the window manager's close
else
    step "close the preview with its Close button"
    click "$preview" "$(button_x "$preview" 1)" 15
fi
wait_gone '^Print Preview$'
wait_active "$main"

# --- Exit through the menu -------------------------------------------------------

step "exit through the menu"
showing_windows() { xdotool search --onlyvisible --class tarv 2>/dev/null | wc -l; }
menu_open() { (($(showing_windows) > windows_before)); }
windows_before=$(showing_windows)
xdotool key alt+m
wait_until 10 "the menu did not open" menu_open
xdotool key Up Return        # the last item: "退　　出"
wait_program_end

# --- The file, read by another program -----------------------------------------

step "read the ledger back"
mdb-export "$work/tarv.mdb" lodr >"$work/lodr.csv"
grep -q '"ROAD-77","V-ROAD"' "$work/lodr.csv" || fail "the new row is not in the file"
rows=$(($(wc -l <"$work/lodr.csv") - 1))
[ "$rows" -eq 301 ] || fail "the file holds $rows rows, not 301"
echo "the road is walked"

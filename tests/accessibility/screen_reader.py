"""What a screen reader hears from the Flash page, read through the real AT-SPI client.

Starts a session bus of its own (nothing of the developer's session is touched), the
accessibility bus with its registry on it, and the demo program (the real window
against the stand-in world) with Qt's accessibility bridge switched on. It reads the
window's accessible tree through pyatspi, the client library that screen readers use,
and drives runs through the same interface: the actions a reader offers its user.

    screen_reader.py DEMO_PROGRAM

Exits 77 (skipped) when the client or the accessibility bus cannot be started here.
Must run with a display (the accessibility bridge lives in the X11 platform plugin).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
# Generous: a loaded machine must not fail a run that would have passed.
RUN_TIMEOUT_S = 120
STEPS = ["Download Files", "Download Tools", "Install Firmware"]
PORT_DESCRIPTION = "Stand-in board (USB Serial)"
EMPTY_CONSOLE = "Nothing to see here ..."
# The menu's pages, each with the verb of its start button (none: a page to come).
PAGES = {"Flash": "Flashing", "Reset": "Resetting", "Register": None, "Test": None}
# A menu entry is a page tab; Qt 6.4 reports a control's role as a button, whatever it
# is given.
MENU_ENTRY = ("page tab", "push button")

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


def role_words(role):
    """A role, or a tuple of roles, as a failure message says it."""
    return role if isinstance(role, str) else " or ".join(role)


def find_bus_launcher():
    for path in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if os.access(path, os.X_OK):
            return path
    return shutil.which("at-spi-bus-launcher")


class Failure(Exception):
    pass


class World:
    """The private buses and the demo program; everything it starts, it stops."""

    def __init__(self, demo):
        self.demo = demo
        self.temp = tempfile.TemporaryDirectory(prefix="tessaro-a11y-")
        self.processes = []
        self.output = []
        self.output_lock = threading.Lock()
        self.support_dir = None
        self.env = dict(os.environ)

    def start_buses(self):
        if not shutil.which("dbus-daemon"):
            skip("no dbus-daemon")
        launcher = find_bus_launcher()
        if not launcher:
            skip("no at-spi-bus-launcher (package at-spi2-core)")
        runtime = os.path.join(self.temp.name, "runtime")
        os.mkdir(runtime, 0o700)
        config = os.path.join(self.temp.name, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(dir=self.temp.name))
        daemon = self.spawn(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                            stdout=subprocess.PIPE)
        address = daemon.stdout.readline().decode().strip()
        if not address:
            skip("the private session bus did not start")
        self.env.update({
            "DBUS_SESSION_BUS_ADDRESS": address,
            "XDG_RUNTIME_DIR": runtime,
            # Nothing of the developer's settings store, nor of their session, is read.
            "GSETTINGS_BACKEND": "memory",
        })
        # This process is the screen reader: its client must find the same buses.
        os.environ.update(self.env)
        self.spawn([launcher, "--launch-immediately"])
        if not self.wait_for_name("org.a11y.Bus", 20):
            skip("the accessibility bus did not come up")

    def wait_for_name(self, name, seconds):
        from gi.repository import Gio, GLib
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", (name,)), None,
                                  Gio.DBusCallFlags.NONE, 5000, None)
            if reply.unpack()[0]:
                return True
            time.sleep(0.1)
        return False

    def start_demo(self):
        env = dict(self.env)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QUICK_CONTROLS_STYLE": "Material",
            # No slow-down: the checks hold the tool where they need it held.
            "TESSARO_FAKE_FLASHER_DELAY_MS": "0",
            "TESSARO_DEMO_UNPLUGGED_FILE": self.unplugged_file(),
        })
        self.program = self.spawn([self.demo], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        started = threading.Event()

        def drain():
            for raw in self.program.stdout:
                line = raw.decode(errors="replace").rstrip("\n")
                with self.output_lock:
                    self.output.append(line)
                marker = "Downloads go to: "
                if marker in line:
                    self.support_dir = line.split(marker, 1)[1].rsplit(" (", 1)[0]
                    started.set()
            started.set()

        threading.Thread(target=drain, daemon=True).start()
        if not started.wait(60) or not self.support_dir:
            raise Failure("the demo did not start:\n" + "\n".join(self.output))

    def spawn(self, command, env=None, **kwargs):
        process = subprocess.Popen(command, env=env or self.env, stdin=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def script_tool(self, directives):
        """What the stand-in tool does at its next run (see tests/fixtures/fake_flasher.cpp)."""
        os.makedirs(self.support_dir, exist_ok=True)
        with open(os.path.join(self.support_dir, "flasher.script"), "w") as f:
            f.write("\n".join(directives) + "\n")

    def release_file(self):
        return os.path.join(self.temp.name, "release")

    def release(self):
        open(self.release_file(), "w").close()

    def hold(self):
        """A tool that awaits the release file holds again after a release."""
        if os.path.exists(self.release_file()):
            os.remove(self.release_file())

    def unplugged_file(self):
        """While it exists, the demo lists no adapter (TESSARO_DEMO_UNPLUGGED_FILE)."""
        return os.path.join(self.temp.name, "unplugged")

    def stop(self):
        # Releasing first: a held tool must never outlive the test.
        if self.support_dir:
            self.release()
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.temp.cleanup()


class Reader:
    """The screen reader's view of one application, through pyatspi."""

    def __init__(self, pyatspi, pid):
        self.pyatspi = pyatspi
        self.pid = pid
        self.app = None

    def find_app(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            desktop = self.pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == self.pid and app.childCount > 0:
                        self.app = app
                        return True
                except Exception:
                    pass
            time.sleep(0.2)
        return False

    def showing(self, node):
        states = node.getState()
        return states.contains(self.pyatspi.STATE_SHOWING) and states.contains(self.pyatspi.STATE_VISIBLE)

    def nodes(self, node=None, depth=0, hidden=False):
        """Every showing node under `node`, in the order a reader walks them."""
        node = node or self.app
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None or depth > 60:
                continue
            if node is not self.app and not hidden and not self.showing(child):
                continue
            yield child, depth
            yield from self.nodes(child, depth + 1, hidden)

    def dump(self, hidden=False):
        lines = []
        for node, depth in self.nodes(hidden=hidden):
            states = node.getState()
            flags = [] if self.showing(node) else ["hidden"]
            if states.contains(self.pyatspi.STATE_FOCUSABLE):
                flags.append("focusable")
            if states.contains(self.pyatspi.STATE_FOCUSED):
                flags.append("focused")
            if not states.contains(self.pyatspi.STATE_ENABLED):
                flags.append("disabled")
            description = node.description
            lines.append("%s%s %r%s%s" % ("  " * depth, node.getRoleName(), node.name,
                                          " desc=%r" % description if description else "",
                                          " [" + ",".join(flags) + "]" if flags else ""))
        return "\n".join(lines)

    def heard(self):
        """(role, name) of every showing node that says something."""
        return [(node.getRoleName(), node.name) for node, _ in self.nodes() if node.name]

    def find(self, role=None, name=None):
        """The first showing node of that role (or of any of a tuple of roles) and name."""
        roles = (role,) if isinstance(role, str) else role
        for node, _ in self.nodes():
            if (roles is None or node.getRoleName() in roles) and (name is None or node.name == name):
                return node
        return None

    def wait_for(self, what, condition, seconds=RUN_TIMEOUT_S):
        deadline = time.monotonic() + seconds
        while True:
            try:
                if condition():
                    return
            except Exception:
                # A node can go away while it is read (a list rebuilding); read again.
                pass
            if time.monotonic() >= deadline:
                raise Failure("waited in vain for %s; the tree reads:\n%s\nwith hidden nodes:\n%s"
                              % (what, self.dump(), self.dump(hidden=True)))
            time.sleep(0.1)


KEY_SPACE, KEY_DOWN, KEY_RETURN, KEY_BACKSPACE = 0x20, 0xFF54, 0xFF0D, 0xFF08


class Checks:
    """The user's road through one Flash run, as a screen reader tells it."""

    def __init__(self, world, reader):
        self.world = world
        self.reader = reader
        self.pyatspi = reader.pyatspi

    def key(self, keysym):
        self.pyatspi.Registry.generateKeyboardEvent(keysym, None, self.pyatspi.KEY_SYM)

    def expect(self, what, condition):
        self.reader.wait_for(what, condition)

    def rows(self):
        """The progress list's rows, as heard."""
        progress = self.reader.find("list", "Progress")
        if progress is None:
            return None
        return [progress.getChildAtIndex(i).name for i in range(progress.childCount)
                if self.reader.showing(progress.getChildAtIndex(i))]

    def console(self):
        return self.reader.find("list", "Console")

    def console_lines(self):
        console = self.console()
        children = [console.getChildAtIndex(i) for i in range(console.childCount)]
        # A list reuses its rows: one that has gone out of use is hidden, not removed.
        # One dropped by Clear can still be counted for a moment, and then reads as none.
        return [child.name for child in children
                if child is not None and child.getRoleName() == "list item" and self.reader.showing(child)]

    def expect_rows(self, rows):
        self.expect("the progress list to read %r" % rows, lambda: self.rows() == rows)

    def expect_console_line(self, line):
        self.expect("the console line %r" % line, lambda: line in self.console_lines())

    def expect_console_empty(self):
        def empty():
            console = self.console()
            return (console is not None and self.console_lines() == [] and console.description == EMPTY_CONSOLE
                    and self.reader.find("push button", "Clear") is None)
        self.expect("an empty console that says so, without Clear", empty)

    def no_label_claims_focus(self):
        """Tab stops only on controls; a text that claims the focus misleads a reader."""
        claims = [name for node, _ in self.reader.nodes()
                  for name in [node.name]
                  if node.getRoleName() in ("label", "static", "heading", "paragraph", "alert", "image")
                  and node.getState().contains(self.pyatspi.STATE_FOCUSABLE)]
        if claims:
            raise Failure("texts that claim the focus: %r; the tree reads:\n%s" % (claims, self.reader.dump()))

    def choose_port(self):
        # The drop-down offers no press action: focus it through the reader, open it
        # with Space and pick the adapter, as a keyboard user does.
        combo = self.reader.find("combo box", "Serial port")
        if combo is None:
            raise Failure("no port drop-down; the tree reads:\n" + self.reader.dump())
        self.focus(combo, "the drop-down")
        self.key(KEY_SPACE)
        self.expect("the port list", lambda: self.reader.find("menu item", PORT_DESCRIPTION) is not None)
        self.key(KEY_DOWN)
        self.key(KEY_RETURN)
        self.expect("the chosen port", lambda: self.reader.find("heading", "Connected to Device") is not None)

    def focus(self, node, what):
        """The reader's "SetFocus" action, offered while the node lacks the focus."""
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if "SetFocus" in names:
            actions.doAction(names.index("SetFocus"))
        self.expect("%s to take the focus" % what, lambda: node.getState().contains(self.pyatspi.STATE_FOCUSED))

    def press(self, role, name):
        # Focus through the reader, then Enter, as a reader's user presses a button.
        # (activate() presses through the reader's own action.)
        self.expect("%s %r" % (role_words(role), name), lambda: self.reader.find(role, name) is not None)
        self.focus(self.reader.find(role, name), repr(name))
        self.key(KEY_RETURN)

    def activate(self, role, name):
        """The reader's "Press" action, as a screen reader's activate command, switch
        access and voice control invoke it: no focus, no key."""

        def press():
            # Found and pressed in one go: a page being rebuilt can drop the node between
            # two looks.
            node = self.reader.find(role, name)
            if node is None:
                return False
            actions = node.queryAction()
            names = [actions.getName(i) for i in range(actions.nActions)]
            if "Press" not in names:
                return False
            actions.doAction(names.index("Press"))
            return True

        self.expect("%s %r with a Press action" % (role_words(role), name), press)

    def press_until(self, role, name, what, condition):
        """Presses a control that may be pressed again without harm (a refresh, a
        drop-down) until what it does shows. The first run on a brand-new machine, slow to
        draw, lost such a press now and then: the control found was one the card was still
        replacing. A press that never works still fails, after the run's time-out."""
        deadline = time.monotonic() + RUN_TIMEOUT_S
        while True:
            self.activate(role, name)
            try:
                self.reader.wait_for(what, condition, seconds=5)
                return
            except Failure:
                if time.monotonic() >= deadline:
                    raise
                print("%s did not show; pressing %s %r again" % (what, role_words(role), name))

    def selected_page(self):
        """The menu entries heard as selected."""
        return [node.name for node, _ in self.reader.nodes()
                if node.getRoleName() in MENU_ENTRY and node.name in PAGES
                and node.getState().contains(self.pyatspi.STATE_SELECTED)]

    def expect_page(self, name):
        """The page `name`, marked in the menu and shown: its start button, or the
        placeholder of a page to come."""
        shown = "Start %s" % PAGES[name] if PAGES[name] else "Coming Soon"
        self.expect("the %s page" % name, lambda: self.selected_page() == [name]
                    and self.reader.find(None, shown) is not None)

    def run(self):
        steps = lambda state: ["%s, %s" % (step, state) for step in STEPS]

        # Before any run: every step pending, no outcome yet, an empty console.
        self.expect_rows(steps("pending"))
        self.expect_console_empty()
        self.no_label_claims_focus()
        for line in ("Vendor ID: None", "Port: None", "No Port Selected"):
            if self.reader.find(None, line) is None:
                raise Failure("%r is not heard; the tree reads:\n%s" % (line, self.reader.dump()))

        self.choose_port()
        self.no_label_claims_focus()

        # During a run: the tool held while it writes the firmware. (Whether start is
        # offered cannot be read here: Qt 6.4 reports a disabled button as enabled.
        # The end-to-end test checks the lock.)
        self.world.script_tool(["await " + self.world.release_file(), "default"])
        self.press("push button", "Start Flashing")
        self.expect_rows(steps("done")[:2] + ["Install Firmware, in progress"])
        self.expect_console_line("> Starting Install Firmware")
        self.expect("Clear to be offered", lambda: self.reader.find("push button", "Clear") is not None)
        self.no_label_claims_focus()

        # After the run: every step done, and the outcome.
        self.world.release()
        self.expect_rows(steps("done") + ["Complete"])
        self.expect_console_line("> Completed Install Firmware")
        self.no_label_claims_focus()

        # A failed run: the tool ends with an error and no verified hash.
        self.world.script_tool(["out Fatal error: the board did not answer", "exit 2"])
        self.press("push button", "Start Flashing")
        self.expect_rows(steps("done")[:2] + ["Install Firmware, failed", "Failed"])
        self.expect_console_line("> Failed Install Firmware, halting")
        self.expect_console_line("Fatal error: the board did not answer")
        self.no_label_claims_focus()

        # Clear, through the reader: the console is empty again and says so.
        self.press("push button", "Clear")
        self.expect_console_empty()

    def field(self, role, label):
        """A text field by its label. Qt 6.4 names no password field; its placeholder
        becomes its description."""
        for node, _ in self.reader.nodes():
            if node.getRoleName() == role and (node.name == label or (role == "password text" and node.description == label)):
                return node
        return None

    def type_into(self, role, name, text, erase=0):
        field = self.field(role, name)
        if field is None:
            raise Failure("no %s %r; the tree reads:\n%s" % (role, name, self.reader.dump()))
        self.focus(field, repr(name))
        for _ in range(erase):
            self.key(KEY_BACKSPACE)
        for character in text:
            self.key(ord(character))

    def password_is_not_heard(self, password):
        """A reader gets the password field's role and name, never what was typed."""
        field = self.field("password text", "Password")
        if field is None:
            raise Failure("no password field; the tree reads:\n" + self.reader.dump())
        heard = {"name": field.name, "description": field.description}
        try:
            text = field.queryText()
            heard["text"] = text.getText(0, -1)
            heard["characters"] = str(text.characterCount)
        except NotImplementedError:
            pass
        try:
            heard["value"] = str(field.queryValue().currentValue)
        except NotImplementedError:
            pass
        print("The password field is heard as: %r" % heard)
        for what, value in heard.items():
            if password in value:
                raise Failure("the password field's %s gives the password away: %r" % (what, value))

    def sign_in(self):
        """The login dialog and the user card in both looks."""
        # The menu starts collapsed: the user card is its avatar.
        self.press("push button", "Login")
        self.expect("the login form", lambda: self.reader.find("push button", "Continue") is not None)
        self.type_into("text", "Username", "demo")
        self.type_into("password text", "Password", "wrong")
        self.password_is_not_heard("wrong")
        self.press("push button", "Continue")
        self.expect("the error line",
                    lambda: self.reader.find("alert", "There was an error logging in. Please try again.") is not None)
        self.no_label_claims_focus()
        self.type_into("password text", "Password", "demo", erase=len("wrong"))
        self.press("push button", "Continue")
        self.expect("the signed-in avatar named after the user",
                    lambda: self.reader.find("image", "Demo Technician") is not None
                    and self.reader.find("push button", "Continue") is None)
        if self.reader.find("push button", "Demo Technician") is not None:
            raise Failure("the inert avatar is heard as a button; the tree reads:\n" + self.reader.dump())
        self.no_label_claims_focus()
        self.press("push button", "Expand Menu")
        self.expect("the expanded card greeting the user",
                    lambda: self.reader.find("paragraph", "Welcome!") is not None
                    and self.reader.find("paragraph", "Demo Technician") is not None
                    and self.reader.find("push button", "Log Out") is not None)
        self.no_label_claims_focus()


    def press_actions(self):
        """Every control a click presses, pressed through the reader's action instead:
        it does what the click does, and nothing where the click does nothing."""
        # The menu entries and the toggle.
        for page in ("Reset", "Register", "Test", "Flash"):
            self.activate(MENU_ENTRY, page)
            self.expect_page(page)
        self.activate("push button", "Minimize Menu")
        self.expect("the collapsed menu", lambda: self.reader.find("push button", "Expand Menu") is not None)
        self.activate("push button", "Expand Menu")
        self.expect("the expanded menu", lambda: self.reader.find("push button", "Minimize Menu") is not None)

        # Disconnect, then refresh: the port list is read again only when asked.
        self.activate("push button", "Disconnect")
        self.expect("the port list again", lambda: self.reader.find("heading", "No Port Selected") is not None
                    and self.reader.find("combo box", "Serial port") is not None)
        open(self.world.unplugged_file(), "w").close()
        self.press_until("push button", "Refresh ports", "no devices after a refresh",
                         lambda: self.reader.find("paragraph", "No Devices Detected") is not None)
        os.remove(self.world.unplugged_file())
        self.press_until("push button", "Refresh ports", "the adapter after a refresh",
                         lambda: self.reader.find("combo box", "Serial port") is not None)

        # The drop-down opens, and its entry chooses the port.
        self.press_until("combo box", "Serial port", "the drop-down's entry %r" % PORT_DESCRIPTION,
                         lambda: self.reader.find("menu item", PORT_DESCRIPTION) is not None)
        self.activate("menu item", PORT_DESCRIPTION)
        self.expect("the chosen port", lambda: self.reader.find("heading", "Connected to Device") is not None)

        # The start button; during the run the menu entries are inert to the action as
        # to a click. Clear still works then, and once its press has shown, the entry's
        # press before it has been handled too.
        self.world.hold()
        self.world.script_tool(["await " + self.world.release_file(), "default"])
        self.activate("push button", "Start Flashing")
        self.expect_rows(["Download Files, done", "Download Tools, done", "Install Firmware, in progress"])
        self.expect("Clear during the run", lambda: self.reader.find("push button", "Clear") is not None)
        self.activate(MENU_ENTRY, "Reset")
        self.activate("push button", "Clear")
        self.expect_console_empty()
        if self.selected_page() != ["Flash"] or self.reader.find("push button", "Start Flashing") is None:
            raise Failure("a menu entry switched the page during a run; the tree reads:\n" + self.reader.dump())
        self.world.release()
        self.expect_rows(["%s, done" % step for step in STEPS] + ["Complete"])
        self.activate("push button", "Clear")
        self.expect_console_empty()

        # The user card: log out, the card opens the login form, whose button signs in.
        self.activate("push button", "Log Out")
        self.expect("the signed-out card", lambda: self.reader.find("push button", "Login") is not None
                    and self.reader.find("push button", "Log Out") is None)
        self.activate("push button", "Login")
        self.expect("the login form", lambda: self.reader.find("push button", "Continue") is not None)
        self.type_into("text", "Username", "demo")
        self.type_into("password text", "Password", "demo")
        self.activate("push button", "Continue")
        self.expect("the card greeting the user again",
                    lambda: self.reader.find("push button", "Log Out") is not None
                    and self.reader.find("push button", "Continue") is None)

        # Collapsed, signed out: the avatar opens the form.
        self.activate("push button", "Log Out")
        self.activate("push button", "Minimize Menu")
        self.expect("the avatar", lambda: self.reader.find("push button", "Expand Menu") is not None
                    and self.reader.find("push button", "Login") is not None)
        self.activate("push button", "Login")
        self.expect("the login form from the avatar", lambda: self.reader.find("push button", "Continue") is not None)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not os.environ.get("DISPLAY"):
        skip("no display")
    world = World(sys.argv[1])
    try:
        world.start_buses()
        try:
            import pyatspi
        except ImportError as error:
            skip("no AT-SPI client (package python3-pyatspi): %s" % error)
        world.start_demo()
        reader = Reader(pyatspi, world.program.pid)
        if not reader.find_app(60):
            raise Failure("the program never appeared on the accessibility bus")
        print("The window as first read:\n" + reader.dump())
        checks = Checks(world, reader)
        checks.run()
        checks.sign_in()
        checks.press_actions()
        print("The window as last read:\n" + reader.dump())
        return 0
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        world.stop()


if __name__ == "__main__":
    sys.exit(main())

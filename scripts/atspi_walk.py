# Helpers of the scripted runs (scripts/smoke.sh, scripts/screenshot.sh) that drive the
# program through the accessibility bus (AT-SPI), as a screen reader would.
import sys, time
import pyatspi

WHO = "smoke"  # the script's name in its messages

def wait(what, fn, secs=30):
    end = time.time() + secs
    while time.time() < end:
        r = fn()
        if r:
            return r
        time.sleep(0.2)
    sys.exit(WHO + ": timed out waiting for " + what)

def app():
    d = pyatspi.Registry.getDesktop(0)
    for i in range(d.childCount):
        a = d.getChildAtIndex(i)
        if a is not None and a.name == "tavrio":
            return a
    return None

# Item views (lists, tables) are not walked into: their rows change while the program works
# (a folder listed, photos added), and a row count read a moment before the change names cells
# that are gone. They are read directly, once they have settled. Nor are the parts of a screen
# that is not shown: every search looks for what the user sees.
VIEWS = (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
         pyatspi.ROLE_LIST_BOX)

# everything=True walks into item views and hidden parts too (a combo box's closed list).
def find_all(node, pred, out, top=True, everything=False):
    try:
        if pred(node):
            out.append(node)
        if not everything and (node.getRole() in VIEWS or (not top and not showing(node))):
            return out
        for i in range(node.childCount):
            c = node.getChildAtIndex(i)
            if c is not None:
                find_all(c, pred, out, False, everything)
    except Exception:
        pass
    return out

def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)

def press(node):
    act = node.queryAction()
    for i in range(act.nActions):
        if act.getName(i) in ("Press", "press", "click"):
            act.doAction(i)
            return
    act.doAction(0)

def named(root, name, role=None):
    found = find_all(root, lambda n: n.name == name and (role is None or n.getRole() == role), [])
    return found[0] if found else None

def shown_named(root, name, role=None):
    found = find_all(root, lambda n: n.name == name and (role is None or n.getRole() == role)
                     and showing(n), [])
    return found[0] if found else None

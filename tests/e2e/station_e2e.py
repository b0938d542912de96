#!/usr/bin/python3
"""The real program, driven by keys as an operator would, under an X server of its own.

usage: station_e2e.py <case> --exe <quorvel> --source <source tree> --work <folder>
       [--keep] [--shots]

Each run starts Xvfb on a free display (-displayfd), copies a fresh demo database into a
temporary runtime folder, starts the program there and types at it with xdotool: descriptions
at a person's speed, box codes at a scanner's. Windows are waited for by name (xdotool search),
never by a fixed pause. What the run left is read back from the database (isql-fb, once the
program has ended, as the embedded engine allows one process per file) and from the printed PDF
(pdftotext). Exits 0 when the case holds; otherwise prints what it saw, the program's output
and, with --shots, leaves screenshots in the run's folder (kept with --keep).

Cases:
  lot-print     F3, description, scans, F4; F2 reopens the lot; F7, Enter prints the standard
                template to a PDF that lists every box.
  dialog-keys   a file name typed at scanner speed into a file dialog over the lot reaches the
                dialog (it opens the collector's file), not the lot.
  kill-restore  kill -9 with unsaved scans; the restart restores them and F4 stores every box.
"""
import argparse
import fcntl
import glob
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FRESH = ["108001", "110001", "115000", "119999", "108002", "112345"]
HAND_MS = 140      # a person typing
SCANNER_MS = 4     # a scanner: far under the station's 35 ms between the keys of a code
WAIT_S = 90        # a window that has not come by then is not coming (a loaded 2-core machine)


class Failure(Exception):
    pass


def run(args, timeout=WAIT_S, check=True, env=None, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, timeout=timeout, env=env, **kwargs)
    if check and result.returncode != 0:
        raise Failure("%s failed (%d): %s" % (" ".join(args), result.returncode, result.stderr.strip()))
    return result


class DemoTemplate:
    """One demo database per source version, built once and copied for every run."""

    def __init__(self, source, work):
        self.source = source
        self.folder = os.path.join(work, "template")

    def key(self):
        digest = hashlib.sha256()
        for path in sorted(glob.glob(os.path.join(self.source, "db", "*.sql"))):
            with open(path, "rb") as f:
                digest.update(os.path.basename(path).encode() + b"\0" + f.read())
        return digest.hexdigest()

    def path(self):
        os.makedirs(self.folder, exist_ok=True)
        database = os.path.join(self.folder, "bdados", "DEMO.FDB")
        stamp = os.path.join(self.folder, "key")
        with open(os.path.join(self.folder, "lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            key = self.key()
            current = open(stamp).read() if os.path.exists(stamp) else ""
            if current != key or not os.path.exists(database):
                if os.path.exists(database):
                    os.remove(database)
                run(["bash", os.path.join(self.source, "scripts", "create-demo-db"), self.folder], timeout=900)
                with open(stamp, "w") as f:
                    f.write(key)
        return database


class Station:
    def __init__(self, args, runtime):
        self.args = args
        self.runtime = runtime
        self.display = None
        self.xvfb = None
        self.program = None
        self.output = os.path.join(runtime, "program.log")
        self.shots = 0
        self.main = None

    # --- X server and program ------------------------------------------------------------
    def start_x(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.display = ":" + number

    def env(self):
        env = dict(os.environ)
        # HOME too: the print dialog proposes $HOME/print.pdf, which must stay in the run's folder.
        xdg = os.path.join(self.runtime, "xdg")
        os.makedirs(xdg, mode=0o700, exist_ok=True)
        env.update({"DISPLAY": self.display, "QUORVEL_HOME": self.runtime, "QT_QPA_PLATFORM": "xcb",
                    "HOME": self.runtime, "XDG_RUNTIME_DIR": xdg, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "SESSION_MANAGER"):
            env.pop(name, None)
        return env

    def start_program(self):
        log = open(self.output, "ab")
        self.program = subprocess.Popen([self.args.exe], cwd=self.runtime, env=self.env(), stdout=log,
                                         stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.main = self.wait_window("^Bralto Vavi$")

    def kill_program(self):
        self.program.send_signal(signal.SIGKILL)
        self.program.wait(timeout=WAIT_S)

    def wait_program_end(self):
        try:
            code = self.program.wait(timeout=WAIT_S)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")
        if code != 0:
            raise Failure("the program ended with %d" % code)

    def stop(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()

    # --- xdotool -----------------------------------------------------------------------
    def xdo(self, *args, timeout=WAIT_S, check=True):
        return run(["xdotool"] + [str(a) for a in args], timeout=timeout, check=check, env=self.env())

    def visible(self, name):
        result = self.xdo("search", "--onlyvisible", "--name", name, check=False, timeout=30)
        return [w for w in result.stdout.split() if w]

    def wait_window(self, name):
        """The window whose title matches, once it is mapped."""
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            if self.program and self.program.poll() is not None:
                raise Failure("the program ended while waiting for '%s'" % name)
            found = self.visible(name)
            if found:
                return found[-1]
            time.sleep(0.05)
        raise Failure("no window '%s' came" % name)

    def wait_gone(self, window):
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            state = self.xdo("getwindowname", window, check=False, timeout=30)
            if state.returncode != 0 or window not in self.visible("."):
                return
            time.sleep(0.05)
        raise Failure("window %s did not close" % window)

    def focus(self, window):
        self.xdo("windowfocus", "--sync", window)

    def keys(self, window, *keys):
        self.focus(window)
        self.xdo("key", "--clearmodifiers", "--delay", HAND_MS, *keys)

    def type(self, window, text, delay_ms, enter=False):
        """Types the lines of text, delay_ms between keys; with enter, each line ends with Return
        at the same pace (one xdotool run: no pause between a code and its Enter)."""
        self.focus(window)
        names = {"/": "slash", ".": "period", "-": "minus", "_": "underscore", " ": "space", "*": "asterisk"}
        keys = []
        for line in text.split("\n"):
            keys += [c if c.isalnum() else names[c] for c in line]
            if enter:
                keys.append("Return")
        self.xdo("key", "--clearmodifiers", "--delay", delay_ms, *keys)

    def click(self, window, x, y):
        self.xdo("mousemove", "--window", window, "--sync", x, y)
        self.xdo("click", 1)

    def answer_box(self, name, key="Return"):
        box = self.wait_window(name)
        self.keys(box, key)
        self.wait_gone(box)

    def shot(self, label):
        if not self.args.shots:
            return
        self.shots += 1
        path = os.path.join(self.runtime, "shot-%02d-%s.png" % (self.shots, label))
        run(["import", "-window", "root", path], env=self.env(), check=False)

    # --- the lot window ----------------------------------------------------------------
    def scan(self, codes):
        self.type(self.main, "\n".join(codes), SCANNER_MS, enter=True)

    def new_lot(self, description):
        self.keys(self.main, "F3")
        self.type(self.main, description, HAND_MS)
        self.keys(self.main, "Return")  # from the description on to the barcode field

    def save(self):
        self.keys(self.main, "F4")
        self.answer_box("^Informa")

    def close(self):
        self.keys(self.main, "F8")
        self.wait_program_end()

    def journal_holds(self, codes):
        path = os.path.join(self.runtime, "estacao", "lote.jnl")
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            text = open(path, encoding="utf-8", errors="replace").read() if os.path.exists(path) else ""
            if all(code in text for code in codes):
                return
            time.sleep(0.05)
        raise Failure("the journal never held %s" % codes)


def sql(runtime, statement):
    database = os.path.join(runtime, "bdados", "DEMO.FDB")
    script = "SET HEADING OFF;\n%s;\n" % statement
    result = run(["isql-fb", "-q", "-ch", "UTF8", database], input=script)
    return [line.strip() for line in result.stdout.splitlines() if line.strip()]


def lot_boxes(runtime, lot):
    return sorted(sql(runtime, "select cast(CODIGO_CXUNIT_LI as varchar(20)) from CODCXUNIT_LOTE_ITENS "
                               "where ID_LOTE_CODCXUNIT_LI = %d" % lot))


def written_off(runtime, codes):
    return int(sql(runtime, "select count(*) from CODCXUNIT where DTBAIXA_CX is not null and CODIGO_CX in (%s)"
                            % ", ".join(codes))[0])


def expect(what, actual, wanted):
    if actual != wanted:
        raise Failure("%s: %r, expected %r" % (what, actual, wanted))


# --- cases ------------------------------------------------------------------------------
def case_lot_print(station):
    station.start_program()
    station.new_lot("Lote e2e impresso")
    station.scan(FRESH)
    station.save()
    station.shot("saved")
    # F2: the lot search; the lot number, Tab on to the search button and the list, select.
    station.keys(station.main, "F2")
    search = station.wait_window("^Pesquisa")
    station.type(search, "6", HAND_MS)
    station.keys(search, "Tab", "Tab", "Tab", "Tab", "space", "Tab", "Tab", "space")
    station.wait_gone(search)
    station.shot("reopened")
    # F7: the template list. The standard template ("Lote de caixas", third by description in
    # the demo) is taken by the arrows and a click on "Imprimir" (bottom left of the fixed-size
    # list), since the list neither starts on it nor prints on Enter yet; Ctrl+P and Enter print
    # it to a PDF file (no printer here).
    station.keys(station.main, "F7")
    choice = station.wait_window("^Relat")
    station.keys(choice, "Home", "Down", "Down")
    station.click(choice, 50, 316)
    preview = station.wait_window("^Visualizar")
    station.shot("preview")
    station.keys(preview, "ctrl+p")
    printing = station.wait_window("^(Print|Imprimir)")
    station.shot("print-dialog")
    station.keys(printing, "Return")
    station.wait_gone(printing)
    station.keys(preview, "Escape")
    station.wait_gone(preview)
    choice = station.wait_window("^Relat")
    station.keys(choice, "Escape")
    station.wait_gone(choice)
    station.close()

    expect("boxes stored", lot_boxes(station.runtime, 6), sorted(FRESH))
    expect("description", sql(station.runtime, "select DESCRICAO_CL from CODCXUNIT_LOTE where ID_CL = 6"),
           ["Lote e2e impresso"])
    pdfs = [p for p in glob.glob(os.path.join(station.runtime, "*.pdf"))]
    if len(pdfs) != 1:
        raise Failure("printed files: %r" % pdfs)
    text = run(["pdftotext", "-layout", pdfs[0], "-"]).stdout
    missing = [code for code in FRESH if code not in text]
    if missing or "Lote 000006" not in text:
        raise Failure("the PDF lacks %r:\n%s" % (missing or ["Lote 000006"], text))


def case_dialog_keys(station):
    collector = os.path.join(station.runtime, "coletor.txt")
    with open(collector, "w") as f:
        f.write("115001\n115002\n")
    station.start_program()
    station.new_lot("Lote e2e dialogo")
    station.scan(["108001"])
    # Alt+C: the collector's file dialog over the lot. A file name typed as fast as a scanner
    # types a code must reach the dialog (which then reads that file), never the lot.
    station.keys(station.main, "alt+c")
    dialog = station.wait_window("^Importar")
    station.shot("file-dialog")
    station.type(dialog, collector, SCANNER_MS, enter=True)
    station.answer_box("^Informa")  # the collector summary: 2 read, 2 accepted
    station.save()
    station.close()
    expect("boxes stored", lot_boxes(station.runtime, 6), ["108001", "115001", "115002"])


def case_kill_restore(station):
    station.start_program()
    station.new_lot("Lote e2e restaurado")
    codes = FRESH[:5]
    station.scan(codes)
    station.journal_holds(codes)
    station.kill_program()
    station.start_program()
    station.answer_box("^Confirma")  # restore the unsaved lot: Yes
    station.answer_box("^Informa")   # "Lote 0006 restaurado: 5 caixa(s)."
    station.save()
    station.close()
    expect("boxes stored", lot_boxes(station.runtime, 6), sorted(codes))
    expect("written off", written_off(station.runtime, codes), len(codes))


CASES = {"lot-print": case_lot_print, "dialog-keys": case_dialog_keys, "kill-restore": case_kill_restore}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--exe", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--shots", action="store_true")
    args = parser.parse_args()
    args.exe, args.source, args.work = (os.path.abspath(p) for p in (args.exe, args.source, args.work))
    for tool in ("Xvfb", "xdotool", "isql-fb", "pdftotext"):
        if not shutil.which(tool):
            print("%s not found (run scripts/setup)" % tool)
            return 1

    template = DemoTemplate(args.source, args.work).path()
    os.makedirs(args.work, exist_ok=True)
    runtime = tempfile.mkdtemp(prefix="run-", dir=args.work)
    os.makedirs(os.path.join(runtime, "bdados"))
    shutil.copyfile(template, os.path.join(runtime, "bdados", "DEMO.FDB"))
    shutil.copyfile(os.path.join(args.source, "resources", "Parametros.ini"), os.path.join(runtime, "Parametros.ini"))
    credentials = os.path.join(runtime, "Credenciais.ini")
    shutil.copyfile(os.path.join(args.source, "resources", "Credenciais.ini"), credentials)
    os.chmod(credentials, 0o600)

    station = Station(args, runtime)
    ok = False
    try:
        station.start_x()
        CASES[args.case](station)
        ok = True
    except (Failure, subprocess.TimeoutExpired) as error:
        station.shot("failed")
        print("FAILED %s: %s" % (args.case, error))
        if os.path.exists(station.output):
            print("--- program output ---")
            print(open(station.output, errors="replace").read()[-4000:])
        print("runtime folder: %s" % runtime)
    finally:
        station.stop()
        if ok and not args.keep:
            shutil.rmtree(runtime, ignore_errors=True)
    if ok:
        print("ok %s" % args.case)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

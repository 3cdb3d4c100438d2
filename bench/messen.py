#!/usr/bin/env python3
"""Runs the candidates side by side and prints the table of medians and the goals read off it.

A  the shell (build/bench/bin/wettkampfhaus) with a fresh HOME,
B  the floor (boden): one GTK window with one WebKitGTK view, the PHP server already running,
C  Debian's chromium --app, started by a script together with the same PHP server,
E  the floor with the shell's settings: a web process of its own per window, hardware acceleration NEVER.

Each round first starts every candidate a few times on its own (A B C E A B C E ...), then runs the candidates one
after the other (A B C E ...). For each candidate and round: the time from exec until the page's load line for
/admin/ appears in melden.log, both from the exec that its start has always counted from (the shell's; boden's, PHP
already running; PHP's for chromium's script) and from the candidate's first exec (PHP's, where the candidate starts
PHP apart); the memory of the whole process tree as its distinct resident pages (bench/seiten.c, pagemap), PSS
beside it; the CPU of the tree over the idle interval from schedstat; then 50 further windows opened and closed one
by one (the first five apart as the warm-up) and 20 further windows left open, with readings at 1, 5, 10 and 20; the
time of a further window both from the start of the commanding process and from its end. Every round notes the load
average of the machine at its start and end, and every run when its idle interval began after the page's load.
Afterwards the restart program measures Server::starten() against the bare interpreter.

It expects DISPLAY and DBUS_SESSION_BUS_ADDRESS to name a display and a session bus of its own (bench/run starts
both) and makes itself the subreaper of every process it starts, so that the process tree of a candidate is the
set of its own descendants, whichever of them double-forked.
"""

import argparse
import ctypes
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36
GRENZE = 30.0  # seconds to wait for any one event before the round counts as failed


class Fehlschlag(Exception):
    pass


# ---- Processes ---------------------------------------------------------------------------------------------------


def stat_felder(pid):
    with open(f"/proc/{pid}/stat") as datei:
        text = datei.read()
    # The command name is in parentheses and may itself contain spaces or parentheses.
    return text[text.rindex(")") + 2:].split()


def nachkommen():
    """Every living process below this one: with the subreaper set, orphans of a candidate are re-parented here."""
    eltern = {}
    for eintrag in os.listdir("/proc"):
        if eintrag.isdigit():
            try:
                felder = stat_felder(eintrag)
            except OSError:
                continue
            if felder[0] != "Z":
                eltern[int(eintrag)] = int(felder[1])
    ich = os.getpid()
    ergebnis = set()
    offen = [ich]
    while offen:
        vater = offen.pop()
        for pid, ppid in eltern.items():
            if ppid == vater and pid not in ergebnis:
                ergebnis.add(pid)
                offen.append(pid)
    return ergebnis


def pss_kib(pids):
    summe = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as datei:
                for zeile in datei:
                    if zeile.startswith("Pss:"):
                        summe += int(zeile.split()[1])
                        break
        except OSError:
            pass
    return summe


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as datei:
            for zeile in datei:
                if zeile.startswith("VmRSS:"):
                    return int(zeile.split()[1])
    except OSError:
        pass
    return 0


def cpu_ns(pid):
    """The time on a CPU of each thread of the process, in nanoseconds (schedstat's first field), where the clock
    ticks of /proc/PID/stat would give 10 ms steps: {tid: ns}."""
    ergebnis = {}
    try:
        threads = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return ergebnis
    for tid in threads:
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as datei:
                ergebnis[int(tid)] = int(datei.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return ergebnis


def namen(pids):
    ergebnis = []
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm") as datei:
                ergebnis.append(datei.read().strip())
        except OSError:
            pass
    return ergebnis


def art(pid, haupt):
    """What a process of a tree is: the UI process, a web (renderer) process, PHP or something else."""
    try:
        with open(f"/proc/{pid}/comm") as datei:
            name = datei.read().strip()
        with open(f"/proc/{pid}/cmdline", "rb") as datei:
            zeile = datei.read()
    except OSError:
        return None
    if pid == haupt:
        return "ui"
    if name.startswith("WebKitWebProces") or b"--type=renderer" in zeile:
        return "web"
    if name == "php" or name.startswith("php"):
        return "php"
    return "rest"


ARTEN = ("ui", "web", "php", "rest")


def cpu_nach_art(pids, haupt):
    """Per kind of process: {(pid, tid): ns}, so that a thread that starts or ends in between counts only its own
    part and a thread gone by the second reading takes nothing away."""
    ergebnis = {was: {} for was in ARTEN}
    for pid in pids:
        was = art(pid, haupt)
        if was is not None:
            for tid, ns in cpu_ns(pid).items():
                ergebnis[was][(pid, tid)] = ns
    return ergebnis


def cpu_differenz(vorher, nachher):
    """Nanoseconds per kind between two readings; a thread seen only afterwards counts from zero."""
    return {was: sum(ns - vorher[was].get(faden, 0) for faden, ns in nachher[was].items()) for was in ARTEN}


SEITEN = None  # the program that counts distinct pages (bench/seiten.c), set in main


def speicher(pids, haupt):
    """One memory reading of a tree, in MiB: the distinct resident pages (each physical page once, from pagemap) in
    all and by kind, PSS beside them for reference, the UI process's RSS, and the number of web processes."""
    arten = {pid: art(pid, haupt) for pid in pids}
    arten = {pid: was for pid, was in arten.items() if was is not None}
    ausgabe = subprocess.run([SEITEN, *(f"{was}:{pid}" for pid, was in arten.items())], check=True,
                             capture_output=True, text=True).stdout
    seiten = {name: int(wert) / 1024 for name, wert in (zeile.split("\t") for zeile in ausgabe.splitlines())}
    w = {"mem": seiten["gesamt"], "webprozesse": sum(1 for was in arten.values() if was == "web"),
         "prozesse": len(arten), "ui_rss": rss_kib(haupt) / 1024, "pss": pss_kib(arten) / 1024}
    w["mem_ui_allein"] = seiten["eigen_ui"]
    for was in ARTEN:
        w[f"mem_{was}"] = seiten[was]
        w[f"pss_{was}"] = pss_kib([pid for pid, a in arten.items() if a == was]) / 1024
    return w


def ernten():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def alle_beenden(haupt):
    """SIGTERM to the candidate's main processes, then waits for the whole tree to go; SIGKILL for what stays."""
    for pid in haupt:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    frist = time.monotonic() + 10
    while time.monotonic() < frist:
        ernten()
        if not nachkommen():
            return
        time.sleep(0.05)
    for pid in nachkommen():
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    frist = time.monotonic() + 10
    while nachkommen() and time.monotonic() < frist:
        ernten()
        time.sleep(0.05)
    ernten()


# ---- Waiting -----------------------------------------------------------------------------------------------------


def warten(bedingung, was, grenze=GRENZE, takt=0.002):
    frist = time.monotonic() + grenze
    while time.monotonic() < frist:
        ergebnis = bedingung()
        if ergebnis:
            return ergebnis
        time.sleep(takt)
    raise Fehlschlag(f"kein {was} nach {grenze:.0f} s")


def ladezeilen(log, seite):
    try:
        with open(log) as datei:
            return sum(1 for zeile in datei if zeile.startswith(f"load\t{seite}\t"))
    except OSError:
        return 0


def lastmittel():
    """The machine's load average over 1, 5 and 15 minutes (/proc/loadavg)."""
    with open("/proc/loadavg") as datei:
        return [float(feld) for feld in datei.read().split()[:3]]


def frei_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def antwortet(port):
    with socket.socket() as sock:
        return sock.connect_ex(("127.0.0.1", port)) == 0


def xdotool(*argumente):
    ergebnis = subprocess.run(["xdotool", *argumente], capture_output=True, text=True)
    return ergebnis.stdout.split()


def sichtbare_fenster(pid=None, klasse=None):
    auswahl = ["--pid", str(pid)] if pid is not None else ["--class", klasse]
    return xdotool("search", "--onlyvisible", *auswahl)


def fenstername(fenster):
    return subprocess.run(["xdotool", "getwindowname", fenster], capture_output=True, text=True).stdout.strip()


def tasten(fenster, *folge):
    xdotool("windowfocus", "--sync", fenster)
    xdotool("key", "--clearmodifiers", *folge)


# ---- The candidates ----------------------------------------------------------------------------------------------


# The test pages with the load reporter, which each candidate's data folder gets in its programm.
TESTSEITEN = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "seiten")


def testseiten_einrichten(programm):
    shutil.copytree(TESTSEITEN, programm, dirs_exist_ok=True)


def sauberes_env(home):
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env["HOME"] = home
    return env


# What shapes C's baseline: no first-run dialogs, none of chromium's own background traffic (component updates,
# sync, field trials and the like), no GPU acceleration (the floor E draws in software too), a fresh profile per run.
# As root chromium starts only without its sandbox.
CHROMIUM_FLAGGEN = ["--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--disable-gpu"]


# The candidates: label and, for the floor's variants, the options of boden. A and G are the shell.
SHELLS = ("A", "G")
KANDIDATEN = {
    "A": ("A Shell", None),
    "G": ("G Shell, PHP ohne Einsperrung", None),
    "B": ("B Boden (verwandte Ansichten)", []),
    "C": ("C chromium --app", None),
    "D": ("D Boden, eigener Webprozess je Fenster", ["--eigene"]),
    "E": ("E eigener Webprozess, NEVER", ["--eigene", "--ohne-gl"]),
    "F": ("F Boden, Beschleunigung NEVER", ["--ohne-gl"]),
    "H": ("H wie E, im Sandkasten von WebKit", ["--eigene", "--ohne-gl", "--sandkasten"]),
}


class Lauf:
    """One candidate in one round: a temporary folder, its processes and its figures."""

    def __init__(self, optionen, name):
        self.o = optionen
        self.name = name
        self.ordner = tempfile.mkdtemp(prefix=f"wh-bench-{name}-")
        self.home = os.path.join(self.ordner, "home")
        os.makedirs(self.home)
        self.haupt = []
        self.werte = {}
        self.boden = KANDIDATEN[name][1]

    def aufraeumen(self):
        alle_beenden(self.haupt)
        # WebKit's storage may still land a file while the tree is being removed: try again until it is gone.
        frist = time.monotonic() + 5
        while os.path.exists(self.ordner) and time.monotonic() < frist:
            shutil.rmtree(self.ordner, ignore_errors=True)
            time.sleep(0.05)

    # -- The PHP server of B and C: the shell's command line and environment, on a data folder of its own.

    def php_starten(self):
        daten = os.path.join(self.ordner, "WettkampfHaus")
        for teil in ("programm", "daten", "tmp", "logs"):
            os.makedirs(os.path.join(daten, teil), exist_ok=True)
        testseiten_einrichten(os.path.join(daten, "programm"))
        self.log = os.path.join(daten, "daten", "melden.log")
        self.port = frei_port()
        # The command line and the variables of the shell's launch contract, as the build makes them.
        felder = subprocess.run([self.o.vertrag, self.o.ressourcen, daten, str(self.port)], check=True,
                                stdout=subprocess.PIPE).stdout.decode().split("\0")
        argumente = [f"{self.o.ressourcen}/php/php"]
        env = sauberes_env(self.home)
        i = 0
        while i + 1 < len(felder):
            if felder[i] == "A":
                argumente.append(felder[i + 1])
                i += 2
            else:
                env[felder[i + 1]] = felder[i + 2]
                i += 3
        # PHP's exec: the first exec of B to F, after the bench's own preparation of the data folder.
        self.t_php = time.monotonic()
        php = subprocess.Popen(argumente, env=env, cwd=f"{daten}/programm", stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
        self.haupt.append(php.pid)
        return php

    def url(self, pfad):
        return f"http://127.0.0.1:{self.port}{pfad}"

    def chromium_argumente(self, pfad):
        argumente = ["chromium", *CHROMIUM_FLAGGEN, f"--user-data-dir={self.ordner}/chromium"]
        if os.geteuid() == 0:
            argumente.append("--no-sandbox")
        return argumente + [f"--app={self.url(pfad)}"]

    def starten(self):
        """Starts the candidate; returns the seconds until the load line of /admin/ from the exec that "start" counts
        from (A, G: the shell's; B, D–F, H: boden's, PHP already running; C: PHP's, as a script starts both) and from
        the candidate's first exec (PHP's for B to H; the shell's exec for A and G, which start PHP themselves)."""
        env = sauberes_env(self.home)
        if self.name in SHELLS:
            self.log = os.path.join(self.home, ".local/share/WettkampfHaus/daten/melden.log")
            testseiten_einrichten(os.path.join(self.home, ".local/share/WettkampfHaus/programm"))
            if self.name == "G":
                # The shell as it was before PHP got its narrow view (bubblewrap, Landlock): the setting switches it off.
                with open(os.path.join(self.home, ".local/share/WettkampfHaus/einstellungen.ini"), "w") as datei:
                    datei.write("php_einsperren=0\n")
            t0 = erster = time.monotonic()
            shell = subprocess.Popen([self.o.programm], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            self.haupt.insert(0, shell.pid)
        elif self.boden is not None:
            self.php_starten()
            erster = self.t_php
            warten(lambda: antwortet(self.port), "PHP-Server")
            t0 = time.monotonic()
            boden = subprocess.Popen([self.o.boden, self.url("/admin/"), self.url("/turniere.php"), *self.boden], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.haupt.insert(0, boden.pid)
        else:
            # What a user's script does: start the server, wait until it accepts, start the browser.
            self.php_starten()
            t0 = erster = self.t_php
            warten(lambda: antwortet(self.port), "PHP-Server")
            self.werte["php_bereit"] = time.monotonic() - t0
            browser = subprocess.Popen(self.chromium_argumente("/admin/"), env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            self.haupt.insert(0, browser.pid)
        warten(lambda: ladezeilen(self.log, "/admin/") >= 1, "load-Zeile für /admin/")
        self.t_geladen = time.monotonic()
        return self.t_geladen - t0, self.t_geladen - erster

    # -- Further windows. Every candidate is commanded alike: one short process of a public tool sends one message to
    # the running program, and the time runs from that process's start until the new window's load line. A: gdbus
    # activates the exported action of the main menu's row "Zweites Fenster (Beamer/Fernseher)" (org.gtk.Actions);
    # B, D–F: kill sends SIGUSR1; C: a second chromium --app hands the URL to the running browser.

    SHELL_ID = "de.wettkampfhaus.WettkampfHaus"

    def shell_aktion(self):
        """The main menu's action and target of the row for a further window, as a desktop shell reads them."""
        pfad = "/" + self.SHELL_ID.replace(".", "/")
        menues = subprocess.run(["gdbus", "call", "--session", "--dest", self.SHELL_ID, "--object-path",
                                 f"{pfad}/menus/menubar", "--method", "org.gtk.Menus.Start", "[" +
                                 ",".join(str(i) for i in range(16)) + "]"], capture_output=True, text=True).stdout
        # The row's label carries its mnemonic ("_Zweites Fenster …"), which a desktop's menu shows underlined.
        for aktion, ziel, beschriftung in re.findall(r"'action': <'app\.([\w-]+)'>, 'target': <uint64 (\d+)>, "
                                                     r"'label': <'([^']*)'>", menues):
            if beschriftung.replace("_", "") == "Zweites Fenster (Beamer/Fernseher)":
                return ["gdbus", "call", "--session", "--dest", self.SHELL_ID, "--object-path", pfad, "--method",
                        "org.gtk.Actions.Activate", aktion, f"[<uint64 {ziel}>]", "{}"]
        raise Fehlschlag("keine Menüzeile „Zweites Fenster“ auf dem Bus")

    def fenster_vorbereiten(self):
        haupt = self.haupt[0]
        if self.name == "C":
            self.bekannt = set(warten(lambda: sichtbare_fenster(klasse="chromium"), "Browserfenster"))
            self.befehl = self.chromium_argumente("/turniere.php")
        else:
            self.bekannt = set(warten(lambda: sichtbare_fenster(pid=haupt), "Hauptfenster"))
            self.befehl = self.shell_aktion() if self.name in SHELLS else ["kill", "-USR1", str(haupt)]
        self.offen = []
        self.geladen = ladezeilen(self.log, "/turniere.php")

    def sichtbar(self):
        return sichtbare_fenster(klasse="chromium") if self.name == "C" else sichtbare_fenster(pid=self.haupt[0])

    def fenster_oeffnen(self):
        """Opens one further window on /turniere.php and gives it the focus as a user's click would; returns the
        seconds from the command's start to the load line and those of the commanding process alone (so the
        difference is the time from the command's end)."""
        t0 = time.monotonic()
        subprocess.run(self.befehl, env=sauberes_env(self.home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        befehl = time.monotonic() - t0
        self.geladen += 1
        warten(lambda: ladezeilen(self.log, "/turniere.php") >= self.geladen, "load-Zeile für /turniere.php")
        zeit = time.monotonic() - t0
        if self.name in SHELLS:
            fenster = self.shell_hinweis_schliessen(self.haupt[0], self.bekannt)
        else:
            fenster = next(iter(warten(lambda: set(self.sichtbar()) - self.bekannt, "weiteres Fenster", takt=0.02)))
            if self.name != "C":
                # The floor's window gets the focus as the shell's does with its notice.
                xdotool("windowfocus", "--sync", fenster)
        self.bekannt.add(fenster)
        self.offen.append(fenster)
        return zeit, befehl

    def fenster_schliessen(self):
        """Closes the most recent further window as its user does (the floor: SIGUSR2 destroys it with its view)."""
        fenster = self.offen.pop()
        if self.boden is not None:
            os.kill(self.haupt[0], signal.SIGUSR2)
        else:
            tasten(fenster, "ctrl+w")
        warten(lambda: fenster not in self.sichtbar(), "geschlossenes Fenster", takt=0.02)
        self.bekannt.discard(fenster)

    def shell_hinweis_schliessen(self, haupt, bekannt):
        # The command shows the notice sheet "Zweites Fenster geöffnet" on the new window: Return dismisses it.
        # Answers the new window, which has the focus then, as a click on it would give it.
        def andere():
            return [f for f in sichtbare_fenster(pid=haupt) if f not in bekannt]

        def blatt():
            for f in andere():
                if fenstername(f) == "WettkampfHaus":
                    return f
            return None

        tasten(warten(blatt, "Hinweisblatt", takt=0.02), "Return")
        warten(lambda: blatt() is None, "geschlossenes Hinweisblatt", takt=0.02)
        neu = warten(andere, "zweites Fenster", takt=0.02)[0]
        xdotool("windowfocus", "--sync", neu)
        return neu


# The readings of the scale table: further windows open.
STUFEN = (1, 5, 10, 20)
# The open times reported: of the 1st, 10th and 20th further window open at once.
ZEITSTUFEN = (1, 10, 20)


def ablesen(w, name, lauf, ruhe):
    time.sleep(ruhe)
    for schluessel, wert in speicher(nachkommen(), lauf.haupt[0]).items():
        w[f"{name}_{schluessel}"] = wert


def runde(optionen, name):
    lauf = Lauf(optionen, name)
    try:
        w = lauf.werte
        w["start"], w["start_gesamt"] = lauf.starten()
        ablesen(w, "geladen", lauf, optionen.ruhe)
        # The idle interval begins after the settling time and the memory reading: how long after the page's load.
        w["leerlauf_abstand"] = time.monotonic() - lauf.t_geladen
        vorher = cpu_nach_art(nachkommen(), lauf.haupt[0])
        time.sleep(optionen.leerlauf)
        nachher = cpu_nach_art(nachkommen(), lauf.haupt[0])
        for was, ns in cpu_differenz(vorher, nachher).items():
            w[f"leerlauf_{was}"] = ns / 1e9 / optionen.leerlauf * 100
        w["leerlauf"] = sum(w[f"leerlauf_{was}"] for was in ARTEN)
        # Opened and closed one after the other: the first ones are the warm-up (what a program builds once, at
        # its first further window), the rest the steady state.
        lauf.fenster_vorbereiten()
        ablesen(w, "davor", lauf, optionen.ruhe)
        zeiten, befehle = [], []
        for i in range(1, optionen.zyklen + 1):
            zeit, befehl = lauf.fenster_oeffnen()
            zeiten.append(zeit)
            befehle.append(befehl)
            lauf.fenster_schliessen()
            if i in (optionen.aufwaermen, optionen.zyklen):
                ablesen(w, f"zyklen{i}", lauf, optionen.ruhe)
        w["fenster_zeit"] = statistics.median(zeiten)
        w["befehl_zeit"] = statistics.median(befehle)
        w["fenster_nach_befehl"] = statistics.median(z - b for z, b in zip(zeiten, befehle))
        for schluessel in ("mem", "mem_ui", "mem_ui_allein", "mem_web", "ui_rss", "pss"):
            davor, warm, ende = (w[f"{stufe}_{schluessel}"] for stufe in
                                 ("davor", f"zyklen{optionen.aufwaermen}", f"zyklen{optionen.zyklen}"))
            w[f"warm_{schluessel}"] = warm - davor
            w[f"stetig_{schluessel}"] = ende - warm
            w[f"zuwachs_{schluessel}"] = ende - davor
        # The scale: further windows left open.
        ablesen(w, "offen0", lauf, optionen.ruhe)
        for i in range(1, max(STUFEN) + 1):
            zeit, befehl = lauf.fenster_oeffnen()
            if i in ZEITSTUFEN:
                w[f"zeit{i}"] = zeit
                w[f"zeit{i}_nach_befehl"] = zeit - befehl
            if i in STUFEN:
                ablesen(w, f"offen{i}", lauf, optionen.ruhe)
        w["je_offen"] = (w[f"offen{max(STUFEN)}_mem"] - w["offen0_mem"]) / max(STUFEN)
        w["je_offen_pss"] = (w[f"offen{max(STUFEN)}_pss"] - w["offen0_pss"]) / max(STUFEN)
        return w
    finally:
        lauf.aufraeumen()


def nur_starten(optionen, name):
    """One start of a candidate on its own, in seconds until the load line of /admin/ (from the exec that "start"
    counts from, and from the first exec); then everything ends."""
    lauf = Lauf(optionen, name)
    try:
        return lauf.starten()
    finally:
        lauf.aufraeumen()


def spur_runde(optionen, name):
    """One start of A or E with the preload library: the time of each traced call, from exec, in ms."""
    lauf = Lauf(optionen, name)
    datei = os.path.join(lauf.ordner, "spur.txt")
    os.environ.update(SPUR=datei, LD_PRELOAD=optionen.spur_bibliothek)
    try:
        gesamt, _ = lauf.starten()
        t0 = lauf.t_geladen - gesamt
    finally:
        del os.environ["SPUR"], os.environ["LD_PRELOAD"]
    try:
        ereignisse = {}
        with open(datei) as eingabe:
            for zeile in eingabe:
                zeit, _, was, zusatz = zeile.rstrip("\n").split("\t")
                schluessel = f"{was} {os.path.basename(zusatz)}".strip()
                nummer = 1
                while f"{schluessel} #{nummer}" in ereignisse:
                    nummer += 1
                ereignisse[f"{schluessel} #{nummer}"] = float(zeit) - t0 * 1000
        ereignisse["load /admin/"] = gesamt * 1000
        return ereignisse
    finally:
        lauf.aufraeumen()


def spur(optionen):
    ergebnisse = {"A": [], "E": []}
    for _ in range(optionen.spur):
        for name in "AE":
            ergebnisse[name].append(spur_runde(optionen, name))
    for name, runden in ergebnisse.items():
        print(f"\n{name}: Mediane über {len(runden)} Starts, ms ab exec\n")
        schluessel = {k for r in runden for k in r}
        zeilen = sorted((statistics.median([r[k] for r in runden if k in r]), k) for k in schluessel)
        for wert, k in zeilen:
            print(f"{wert:8.1f}  {k}")


def neustart(optionen):
    ordner = tempfile.mkdtemp(prefix="wh-bench-neustart-")
    try:
        ausgabe = subprocess.run([optionen.neustart, optionen.ressourcen, os.path.join(ordner, "WettkampfHaus"),
                                  str(optionen.neustart_runden)],
                                 check=True, capture_output=True, text=True, env=sauberes_env(ordner)).stdout
    finally:
        shutil.rmtree(ordner, ignore_errors=True)
    werte = {}
    for zeile in ausgabe.splitlines():
        name, wert = zeile.split("\t")
        werte.setdefault(name, []).append(float(wert))
    return werte


# ---- The table ---------------------------------------------------------------------------------------------------

ZEILEN = [
    # key, label, unit, factor
    ("start", "Start → /admin/ geladen (A ab dem exec der Shell, B/E ab dem exec von boden bei laufendem PHP, C ab "
              "dem exec von PHP)", "ms", 1000),
    ("start_gesamt", "Start ab dem ersten exec, PHP eingeschlossen → /admin/ geladen", "ms", 1000),
    ("geladen_mem", "Speicher des Prozessbaums nach dem Laden (verschiedene Seiten)", "MiB", 1),
    ("geladen_mem_ui", "  davon UI-Prozess", "MiB", 1),
    ("geladen_mem_web", "  davon Web-/Renderer-Prozesse", "MiB", 1),
    ("geladen_mem_rest", "  davon übrige (Netzwerk, GPU, Zygote …)", "MiB", 1),
    ("geladen_mem_php", "  davon PHP", "MiB", 1),
    ("geladen_mem_ui_allein", "  Seiten nur des UI-Prozesses", "MiB", 1),
    ("geladen_pss", "  zum Vergleich: PSS des Baums", "MiB", 1),
    ("geladen_ui_rss", "RSS des UI-Prozesses nach dem Laden", "MiB", 1),
    ("leerlauf", "CPU im Leerlauf, {leerlauf:.0f} s (Baum, schedstat)", "% eines Kerns", 1),
    ("leerlauf_ui", "  davon UI-Prozess", "% eines Kerns", 1),
    ("leerlauf_web", "  davon Web-/Renderer-Prozesse", "% eines Kerns", 1),
    ("leerlauf_rest", "  davon übrige", "% eines Kerns", 1),
    ("leerlauf_php", "  davon PHP", "% eines Kerns", 1),
    ("leerlauf_abstand", "  Beginn des Leerlaufs nach dem Laden von /admin/", "s", 1),
    ("davor_mem", "Speicher vor dem ersten weiteren Fenster (nach dem Leerlauf)", "MiB", 1),
    ("warm_mem", "Zuwachs über die ersten {aufwaermen} Fenster, geöffnet und geschlossen (Aufwärmen)", "MiB", 1),
    ("warm_mem_ui", "  davon UI-Prozess", "MiB", 1),
    ("warm_mem_ui_allein", "  davon Seiten nur des UI-Prozesses", "MiB", 1),
    ("warm_ui_rss", "  RSS des UI-Prozesses", "MiB", 1),
    ("stetig_mem", "Zuwachs über die Fenster {aufwaermen1}–{zyklen} (stetiger Zustand)", "MiB", 1),
    ("stetig_mem_ui", "  davon UI-Prozess", "MiB", 1),
    ("stetig_mem_ui_allein", "  davon Seiten nur des UI-Prozesses", "MiB", 1),
    ("stetig_ui_rss", "  RSS des UI-Prozesses", "MiB", 1),
    ("zuwachs_mem", "Zuwachs nach {zyklen} Fenstern, geöffnet und geschlossen (Aufwärmen eingeschlossen)", "MiB", 1),
    ("zuwachs_pss", "  zum Vergleich: PSS", "MiB", 1),
    ("fenster_zeit", "weiteres Fenster: Befehl → load (Median über {zyklen})", "ms", 1000),
    ("befehl_zeit", "  davon der Befehlsprozess selbst", "ms", 1000),
    ("fenster_nach_befehl", "  ohne ihn: Ende des Befehlsprozesses → load (Median über {zyklen})", "ms", 1000),
    ("geladen_prozesse", "Prozesse im Baum nach dem Laden", "", 1),
    ("geladen_webprozesse", "Web-/Renderer-Prozesse nach dem Laden", "", 1),
    ("zyklen{zyklen}_webprozesse", "Web-/Renderer-Prozesse nach {zyklen} geschlossenen Fenstern", "", 1),
    ("offen20_webprozesse", "Web-/Renderer-Prozesse mit 20 offenen weiteren Fenstern", "", 1),
]

# The scale table, for the candidates that give every further window a process of its own.
SKALA = [("offen0_mem", "Speicher des Baums, 0 weitere Fenster offen", "MiB", 1)] + [
    (f"offen{i}_mem", f"  {i} weitere Fenster offen", "MiB", 1) for i in STUFEN] + [
    ("je_offen", "je weiterem offenem Fenster (verschiedene Seiten)", "MiB", 1),
    ("je_offen_pss", "  zum Vergleich: PSS", "MiB", 1),
    ("offen0_ui_rss", "RSS des UI-Prozesses, 0 weitere Fenster offen", "MiB", 1)] + [
    (f"offen{i}_ui_rss", f"  {i} weitere Fenster offen", "MiB", 1) for i in STUFEN] + [
    zeile for i in ZEITSTUFEN for zeile in (
        (f"zeit{i}", f"Öffnen des {i}. offenen Fensters: Befehl → load", "ms", 1000),
        (f"zeit{i}_nach_befehl", "  ab dem Ende des Befehlsprozesses", "ms", 1000))] + [
    ("zuwachs_mem", "Zuwachs nach {zyklen} geöffneten und geschlossenen Fenstern", "MiB", 1),
    ("warm_mem", "  davon Aufwärmen (erste {aufwaermen})", "MiB", 1),
    ("stetig_mem", "  davon stetiger Zustand (Fenster {aufwaermen1}–{zyklen})", "MiB", 1),
    ("zuwachs_ui_rss", "RSS-Zuwachs des UI-Prozesses nach {zyklen} Fenstern", "MiB", 1),
    ("warm_ui_rss", "  davon Aufwärmen", "MiB", 1),
    ("stetig_ui_rss", "  davon stetiger Zustand", "MiB", 1),
    ("zuwachs_mem_ui_allein", "Zuwachs der Seiten nur des UI-Prozesses nach {zyklen} Fenstern", "MiB", 1),
    ("warm_mem_ui_allein", "  davon Aufwärmen", "MiB", 1),
    ("stetig_mem_ui_allein", "  davon stetiger Zustand", "MiB", 1),
]
SKALA_KANDIDATEN = "AEC"

# The goals for the shell, each read off the medians: key, label, what it is compared with, the bound.
ZIELE = [
    ("start", "Start → /admin/ geladen", "E", 1.10),
    ("start", "Start → /admin/ geladen, PHP eingesperrt", "G", 1.10),
    ("start", "Start → /admin/ geladen, beide im Sandkasten von WebKit", "H", 1.10),
    ("leerlauf", "CPU im Leerlauf", "E", 1.0),
    ("je_offen", "Speicher je weiterem offenem Fenster", "C", 1.0),
    ("stetig_mem_ui_allein", "Zuwachs der Seiten nur des UI-Prozesses im stetigen Zustand (Fenster "
     "{aufwaermen1}–{zyklen})", "MiB", 2),
    ("stetig_mem", "Zuwachs des Baums im stetigen Zustand", "MiB", 15),
]

# The ratio columns, where both candidates ran.
VERHAELTNISSE = [("A", "B"), ("A", "E"), ("A", "C"), ("A", "G"), ("A", "H"), ("H", "E")]


def median(ergebnisse, name, schluessel):
    werte = [r[schluessel] for r in ergebnisse[name] if schluessel in r]
    return statistics.median(werte) if werte else None


def zahl(wert, faktor=1):
    if wert is None:
        return "–"
    wert *= faktor
    if float(wert).is_integer():
        return f"{wert:.0f}"
    return f"{wert:.0f}" if abs(wert) >= 100 else f"{wert:.1f}" if abs(wert) >= 10 else f"{wert:.2f}"


def verhaeltnis(a, b):
    if a is None or b is None or b == 0:
        return "–"
    return f"{a / b:.2f}×"


def beschriften(text, optionen):
    return text.format(zyklen=optionen.zyklen, aufwaermen=optionen.aufwaermen, aufwaermen1=optionen.aufwaermen + 1,
                       leerlauf=optionen.leerlauf)


def zielzeilen(ergebnisse, optionen):
    zeilen = ["", "Ziele der Shell (A), aus den Medianen:", "",
              "| Ziel | A | Vergleich | Vorgabe | erreicht |", "|---|---|---|---|---|"]
    for schluessel, text, bezug, grenze in ZIELE:
        text = beschriften(text, optionen)
        faktor = 1000 if schluessel == "start" else 1
        a = median(ergebnisse, "A", schluessel) if "A" in ergebnisse else None
        if bezug == "MiB":
            wert = a
            vergleich = ""
            vorgabe = f"≤ +{grenze} MiB"
            anzeige = f"{a:+.1f} MiB" if a is not None else "–"
        else:
            b = median(ergebnisse, bezug, schluessel) if bezug in ergebnisse else None
            wert = a / b if a is not None and b else None
            vergleich = f"{bezug}: {zahl(b, faktor)}" if b is not None else f"{bezug}: –"
            vorgabe = f"≤ {grenze:.2f}× {bezug}"
            anzeige = f"{zahl(a, faktor)} ({verhaeltnis(a, b)})" if a is not None else "–"
        erreicht = "–" if wert is None else ("ja" if wert <= grenze else "nein")
        zeilen.append(f"| {text} | {anzeige} | {vergleich} | {vorgabe} | {erreicht} |")
    return zeilen


def tabellenzeilen(ergebnisse, namen, zeilen_def, optionen):
    paare = [(x, y) for x, y in VERHAELTNISSE if x in namen and y in namen]
    zeilen = [
        "| Größe | Einheit | " + " | ".join(KANDIDATEN[n][0] for n in namen) + " | "
        + " | ".join(f"{x}/{y}" for x, y in paare) + " |",
        "|---|---|" + "---|" * (len(namen) + len(paare)),
    ]
    for schluessel, text, einheit, faktor in zeilen_def:
        schluessel = beschriften(schluessel, optionen)
        werte = {n: median(ergebnisse, n, schluessel) for n in namen}
        zeilen.append(f"| {beschriften(text, optionen)} | {einheit} | "
                      + " | ".join(zahl(werte[n], faktor) for n in namen) + " | "
                      + " | ".join(verhaeltnis(werte[x], werte[y]) for x, y in paare) + " |")
    return zeilen, paare


def chromium_aufruf():
    """C's command line as the bench gives it, the profile folder and the URL as placeholders."""
    teile = ["chromium", *CHROMIUM_FLAGGEN, "--user-data-dir=<neu je Lauf>"]
    if os.geteuid() == 0:
        teile.append("--no-sandbox")
    return " ".join(teile + ["--app=<URL>"])


def lastzeilen(ergebnisse, lasten):
    """Each round's load average at its start and end, and when each candidate's idle interval began."""
    namen = list(ergebnisse)
    zeilen = ["", "Last der Maschine je Runde (/proc/loadavg, 1/5/15 min) und Beginn des Leerlaufs nach dem Laden von "
                  "/admin/ (s):", "",
              "| Runde | Last am Anfang | Last am Ende | " + " | ".join(f"Leerlauf ab: {n}" for n in namen) + " |",
              "|---|---|---|" + "---|" * len(namen)]
    for r, anfang, ende in lasten:
        zellen = []
        for n in namen:
            werte = [w["leerlauf_abstand"] for w in ergebnisse[n] if w["runde"] == r]
            zellen.append(f"{werte[0]:.2f}" if werte else "–")
        zeilen.append(f"| {r} | " + " ".join(f"{x:.2f}" for x in anfang) + " | " + " ".join(f"{x:.2f}" for x in ende)
                      + " | " + " | ".join(zellen) + " |")
    return zeilen


def tabelle(ergebnisse, neu, lasten, optionen):
    namen = list(ergebnisse)
    folge = " ".join(namen)
    zeilen = [
        f"Runden: {optionen.runden} ({folge} abwechselnd), Start: Median aus {optionen.starts} Starts allein "
        f"({folge} abwechselnd) und dem Start des vollen Laufs je Runde, Leerlauf {optionen.leerlauf:.0f} s, "
        f"{optionen.zyklen} weitere Fenster geöffnet und geschlossen, dann 20 offen; Mediane. Start: A ab dem exec "
        "der Shell, die PHP selbst startet; B/E ab dem exec von boden bei schon laufendem PHP, und ab dem ersten "
        "exec, dem von PHP; C ab dem exec von PHP, wie ein Skript PHP und dann chromium startet. Speicher: "
        "verschiedene residente physische Seiten des Prozessbaums (pagemap, jede Seite einmal), PSS nur zum "
        "Vergleich; CPU: schedstat (ns) aller Threads. Weitere Fenster: A über die exportierte Menüaktion (gdbus, "
        "org.gtk.Actions), B/E ein Signal (kill -USR1), C ein zweites chromium --app, das an das laufende übergibt; "
        "die Zeit ab dem Start des Befehlsprozesses und ab seinem Ende.",
        "",
    ]
    if "C" in namen:
        zeilen[-1:-1] = [f"C: {chromium_aufruf()}; ohne GPU-Beschleunigung (Software wie E), ohne Hintergrundverkehr, "
                         "Aktualisierungen der Komponenten und Synchronisation, ohne Erststart-Dialoge, mit frischem "
                         "Profil je Lauf.", ""]
    haupt, paare = tabellenzeilen(ergebnisse, namen, ZEILEN, optionen)
    zeilen += haupt
    if "C" in namen:
        zellen = ["" for _ in namen + paare]
        zellen[namen.index("C")] = zahl(median(ergebnisse, "C", "php_bereit"), 1000)
        zeilen.append("| in C enthalten: PHP-Server bis Annahme | ms | " + " | ".join(zellen) + " |")
    for liste, wie in (("starts", ""), ("starts_gesamt", " ab dem ersten exec")):
        for x, y in paare:
            # The ratio of each pair of starts next to each other in time, which a slow phase of the machine hits
            # alike.
            je_runde = {r["runde"]: r[liste] for r in ergebnisse[y]}
            quoten = sorted(a_start / y_start for a in ergebnisse[x] if a["runde"] in je_runde
                            for a_start, y_start in zip(a[liste], je_runde[a["runde"]]))
            if quoten:
                zeilen.append(f"| Start{wie} {x}/{y} je Paar nebeneinander: Median (kleinster–größter) | | "
                              + " | ".join("" for _ in namen) + " | "
                              + " | ".join(f"{statistics.median(quoten):.2f}× ({quoten[0]:.2f}–{quoten[-1]:.2f})"
                                           if (x, y) == (px, py) else "" for px, py in paare) + " |")
    if "B" in namen:
        zeilen += ["", "B öffnet weitere Fenster als verwandte Ansichten der ersten (ein Webprozess für alle): seine "
                       "Fensterzahlen sind mit A, C und E nicht vergleichbar."]
    skala = [n for n in SKALA_KANDIDATEN if n in namen]
    if skala:
        zeilen += ["", "Skalierung (weitere Fenster mit eigenem Webprozess bzw. Renderer), Mediane:", ""]
        zeilen += tabellenzeilen(ergebnisse, skala, SKALA, optionen)[0]
    zeilen += lastzeilen(ergebnisse, lasten)
    zeilen += zielzeilen(ergebnisse, optionen)
    zeilen += [
        "",
        f"Neustart des Servers ({optionen.neustart_runden} Runden, Mediane):",
        "",
        "| Größe | ms | zu php -S (Ende + Annahme) |",
        "|---|---|---|",
    ]
    nackt = statistics.median(neu["php_annahme"]) + statistics.median(neu["php_ende"])
    for schluessel, text in [("neustart", "Server::starten() bei laufendem Server (Netzwerk-Umschalter)"),
                             ("neustart_offen", "  dasselbe, PHP ohne Einsperrung (php_einsperren=0)"),
                             ("stoppen", "Server::stoppen()"),
                             ("stoppen_offen", "  dasselbe, PHP ohne Einsperrung"),
                             ("starten", "Server::starten() ohne laufenden Server"),
                             ("starten_offen", "  dasselbe, PHP ohne Einsperrung"),
                             ("php_annahme", "php -S: exec bis Annahme (1-ms-Abfrage)"),
                             ("php_ende", "php -S: SIGTERM bis geerntet")]:
        wert = statistics.median(neu[schluessel])
        zeilen.append(f"| {text} | {zahl(wert)} | {verhaeltnis(wert, nackt)} |")
    umschalter = statistics.median(neu["neustart"]) / nackt
    zeilen += ["", f"Ziel: Neustart des Netzwerk-Umschalters ≤ 3× php -S (Ende + Annahme): {umschalter:.2f}× – "
                   + ("erfüllt" if umschalter <= 3 else "nicht erfüllt")]
    return "\n".join(zeilen)


def main():
    bench = os.path.dirname(os.path.abspath(__file__))
    bau = os.path.join(os.path.dirname(bench), "build", "bench")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runden", type=int, default=5)
    parser.add_argument("--leerlauf", type=float, default=30.0, help="seconds of the idle interval")
    parser.add_argument("--zyklen", type=int, default=50, help="further windows to open and close, one by one")
    parser.add_argument("--aufwaermen", type=int, default=5, help="the first of them that count as the warm-up")
    parser.add_argument("--ruhe", type=float, default=1.0, help="seconds to settle before a memory reading")
    parser.add_argument("--neustart-runden", type=int, default=15)
    parser.add_argument("--starts", type=int, default=5,
                        help="starts of every candidate on its own per round, alternating, before the full runs")
    parser.add_argument("--roh", help="file for the figures of every round (TSV)")
    parser.add_argument("--kandidaten", default="ABCE",
                        help="which candidates, in their order in a round; D, E and F are variants of the floor")
    parser.add_argument("--bau", default=bau)
    parser.add_argument("--spur", type=int, default=0, metavar="N",
                        help="instead of the table: N traced starts of A and E (libspur.so), phases from exec")
    optionen = parser.parse_args()
    optionen.programm = os.path.join(optionen.bau, "bin", "wettkampfhaus")
    optionen.ressourcen = os.path.join(optionen.bau, "share", "wettkampfhaus")
    optionen.boden = os.path.join(optionen.bau, "werkzeuge", "boden")
    optionen.neustart = os.path.join(optionen.bau, "werkzeuge", "neustart")
    optionen.vertrag = os.path.join(optionen.bau, "werkzeuge", "vertrag")
    optionen.spur_bibliothek = os.path.join(optionen.bau, "werkzeuge", "libspur.so")
    global SEITEN
    SEITEN = os.path.join(optionen.bau, "werkzeuge", "seiten")
    if optionen.runden < 1:
        parser.error("mindestens eine Runde")
    if not 0 < optionen.aufwaermen < optionen.zyklen:
        parser.error("--aufwaermen muss kleiner als --zyklen und größer als 0 sein")
    if not optionen.kandidaten or any(n not in KANDIDATEN for n in optionen.kandidaten):
        parser.error("Kandidaten: Buchstaben aus " + "".join(KANDIDATEN))

    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit("prctl(PR_SET_CHILD_SUBREAPER) fehlgeschlagen")

    if optionen.spur:
        spur(optionen)
        return

    ergebnisse = {n: [] for n in optionen.kandidaten}
    roh = []
    lasten = []
    for r in range(1, optionen.runden + 1):
        last_anfang = lastmittel()
        # A single start scatters by ±100 ms on a loaded machine: each round starts every candidate a few times on
        # its own first, alternating, and its start is the median of these and of its full run's start.
        starts = {n: [] for n in optionen.kandidaten}
        starts_gesamt = {n: [] for n in optionen.kandidaten}
        for _ in range(optionen.starts):
            for name in optionen.kandidaten:
                try:
                    start, gesamt = nur_starten(optionen, name)
                except Fehlschlag as fehler:
                    print(f"Runde {r} {name}, Start allein: {fehler}", file=sys.stderr)
                    continue
                starts[name].append(start)
                starts_gesamt[name].append(gesamt)
        in_runde = []
        for name in optionen.kandidaten:
            try:
                werte = runde(optionen, name)
            except Fehlschlag as fehler:
                print(f"Runde {r} {name}: {fehler}", file=sys.stderr)
                continue
            werte["starts"] = starts[name]
            werte["starts_gesamt"] = starts_gesamt[name]
            werte["start"] = statistics.median(starts[name] + [werte["start"]])
            werte["start_gesamt"] = statistics.median(starts_gesamt[name] + [werte["start_gesamt"]])
            werte["runde"] = r
            ergebnisse[name].append(werte)
            roh.append((r, name, werte))
            in_runde.append(werte)
            print(f"Runde {r} {name}: Start {werte['start'] * 1000:.0f} ms (ab dem ersten exec "
                  f"{werte['start_gesamt'] * 1000:.0f} ms), Leerlauf ab {werte['leerlauf_abstand']:.2f} s nach dem "
                  f"Laden, Speicher {werte['geladen_mem']:.0f} MiB "
                  f"(PSS {werte['geladen_pss']:.0f}), Leerlauf {werte['leerlauf']:.2f} %, nach "
                  f"{optionen.zyklen} Fenstern {werte['zuwachs_mem']:+.1f} MiB (Aufwärmen {werte['warm_mem']:+.1f}, "
                  f"UI {werte['warm_mem_ui']:+.1f} / {werte['stetig_mem_ui']:+.1f}), je offenem Fenster "
                  f"{werte['je_offen']:.1f} MiB, 20 offen {werte['offen20_mem']:.0f} MiB, weiteres Fenster "
                  f"{werte['fenster_zeit'] * 1000:.0f} ms (ab dem Ende des Befehls "
                  f"{werte['fenster_nach_befehl'] * 1000:.0f} ms)",
                  file=sys.stderr, flush=True)
        last_ende = lastmittel()
        lasten.append((r, last_anfang, last_ende))
        for werte in in_runde:
            for wann, last in (("anfang", last_anfang), ("ende", last_ende)):
                for minuten, wert in zip((1, 5, 15), last):
                    werte[f"last{minuten}_{wann}"] = wert
        print(f"Runde {r}: Last (1/5/15 min) am Anfang {' '.join(f'{x:.2f}' for x in last_anfang)}, am Ende "
              f"{' '.join(f'{x:.2f}' for x in last_ende)}", file=sys.stderr, flush=True)
    neu = neustart(optionen)

    if optionen.roh:
        schluessel = sorted({k for _, _, w in roh for k in w})
        with open(optionen.roh, "w") as datei:
            datei.write("runde\tkandidat\t" + "\t".join(schluessel) + "\n")
            for r, name, werte in roh:
                datei.write(f"{r}\t{name}\t" + "\t".join(f"{werte.get(k, '')}" for k in schluessel) + "\n")
            for name, liste in neu.items():
                for i, wert in enumerate(liste, 1):
                    datei.write(f"{i}\tneustart:{name}\t{wert}\n")
    print(tabelle(ergebnisse, neu, lasten, optionen))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Runs the candidates side by side and prints the table of medians and the goals read off it.

A  the shell (build/bench/bin/wettkampfhaus) with a fresh HOME,
B  the floor (boden): one GTK window with one WebKitGTK view, the PHP server already running,
C  Debian's chromium --app, started by a script together with the same PHP server,
E  the floor with the shell's settings: a web process of its own per window, hardware acceleration NEVER.

Each round runs the candidates one after the other (A B C E A B C E ...). For each candidate and round: the time
from exec until the page's load line for /admin/ appears in melden.log, the PSS of the whole process tree, the CPU
of the tree (and of each kind of process) over the idle interval, the PSS growth after opening and closing ten
further windows, and the PSS with five further windows open. Afterwards the restart program measures
Server::starten() against the bare interpreter.

It expects DISPLAY and DBUS_SESSION_BUS_ADDRESS to name a display and a session bus of its own (bench/run starts
both) and makes itself the subreaper of every process it starts, so that the process tree of a candidate is the
set of its own descendants, whichever of them double-forked.
"""

import argparse
import ctypes
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36
TAKT = os.sysconf("SC_CLK_TCK")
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


def cpu_takte(pids):
    summe = 0
    for pid in pids:
        try:
            felder = stat_felder(pid)
        except OSError:
            continue
        summe += int(felder[11]) + int(felder[12])  # utime + stime
    return summe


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


def cpu_nach_art(pids, haupt):
    ergebnis = {"ui": 0, "web": 0, "php": 0, "rest": 0}
    for pid in pids:
        was = art(pid, haupt)
        if was is not None:
            ergebnis[was] += cpu_takte([pid])
    return ergebnis


def pss_nach_art(pids, haupt):
    ergebnis = {"ui": 0.0, "web": 0.0, "php": 0.0, "rest": 0.0}
    anzahl = {"web": 0}
    for pid in pids:
        was = art(pid, haupt)
        if was is not None:
            ergebnis[was] += pss_kib([pid]) / 1024
            if was == "web":
                anzahl["web"] += 1
    return ergebnis, anzahl["web"]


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


# The candidates: label and, for the floor's variants, the options of boden.
KANDIDATEN = {
    "A": ("A Shell", None),
    "B": ("B Boden", []),
    "C": ("C chromium --app", None),
    "D": ("D Boden, eigener Webprozess je Fenster", ["--eigene"]),
    "E": ("E eigener Webprozess, NEVER", ["--eigene", "--ohne-gl"]),
    "F": ("F Boden, Beschleunigung NEVER", ["--ohne-gl"]),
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
        php = subprocess.Popen(argumente, env=env, cwd=f"{daten}/programm", stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
        self.haupt.append(php.pid)
        return php

    def url(self, pfad):
        return f"http://127.0.0.1:{self.port}{pfad}"

    def chromium_argumente(self, pfad):
        argumente = ["chromium", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-gpu", f"--user-data-dir={self.ordner}/chromium"]
        if os.geteuid() == 0:
            argumente.append("--no-sandbox")
        return argumente + [f"--app={self.url(pfad)}"]

    def starten(self):
        """Starts the candidate; returns the seconds from exec until the load line of /admin/."""
        env = sauberes_env(self.home)
        if self.name == "A":
            self.log = os.path.join(self.home, ".local/share/WettkampfHaus/daten/melden.log")
            testseiten_einrichten(os.path.join(self.home, ".local/share/WettkampfHaus/programm"))
            t0 = time.monotonic()
            shell = subprocess.Popen([self.o.programm], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            self.haupt.insert(0, shell.pid)
        elif self.boden is not None:
            self.php_starten()
            warten(lambda: antwortet(self.port), "PHP-Server")
            t0 = time.monotonic()
            boden = subprocess.Popen([self.o.boden, self.url("/admin/"), self.url("/turniere.php"), *self.boden], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.haupt.insert(0, boden.pid)
        else:
            # What a user's script does: start the server, wait until it accepts, start the browser.
            t0 = time.monotonic()
            self.php_starten()
            warten(lambda: antwortet(self.port), "PHP-Server")
            self.werte["php_bereit"] = time.monotonic() - t0
            browser = subprocess.Popen(self.chromium_argumente("/admin/"), env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            self.haupt.insert(0, browser.pid)
        warten(lambda: ladezeilen(self.log, "/admin/") >= 1, "load-Zeile für /admin/")
        return time.monotonic() - t0

    # -- Further windows

    def weitere_fenster(self, anzahl, schliessen=True):
        """Opens `anzahl` further windows on /turniere.php, each focused as a user's click would, and closes each
        again after its load unless `schliessen` is false; returns the open-to-load times."""
        zeiten = []
        haupt = self.haupt[0]
        geladen = ladezeilen(self.log, "/turniere.php")
        if self.name == "C":
            bekannt = set(warten(lambda: sichtbare_fenster(klasse="chromium"), "Browserfenster"))
        else:
            bekannt = set(warten(lambda: sichtbare_fenster(pid=haupt), "Hauptfenster"))
            hauptfenster = min(bekannt, key=int)
        for i in range(anzahl):
            t0 = time.monotonic()
            if self.name == "A":
                tasten(hauptfenster, "ctrl+n")
            elif self.boden is not None:
                os.kill(haupt, signal.SIGUSR1)
            else:
                subprocess.run(self.chromium_argumente("/turniere.php"), env=sauberes_env(self.home),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            warten(lambda: ladezeilen(self.log, "/turniere.php") >= geladen + i + 1, "load-Zeile für /turniere.php")
            zeiten.append(time.monotonic() - t0)
            if self.name == "A":
                fenster = self.shell_hinweis_schliessen(haupt, bekannt)
            elif self.boden is not None:
                fenster = next(iter(warten(lambda: set(sichtbare_fenster(pid=haupt)) - bekannt, "weiteres Fenster",
                                           takt=0.02)))
                # The floor's window gets the focus as the shell's does from its keys.
                xdotool("windowfocus", "--sync", fenster)
            else:
                fenster = next(iter(warten(lambda: set(sichtbare_fenster(klasse="chromium")) - bekannt,
                                           "neues Browserfenster")))
            if not schliessen:
                bekannt.add(fenster)
                continue
            if self.name == "A" or self.boden is None:
                tasten(fenster, "ctrl+w")
            else:
                os.kill(haupt, signal.SIGUSR2)
            sichtbar = (lambda: sichtbare_fenster(klasse="chromium")) if self.name == "C" else \
                (lambda: sichtbare_fenster(pid=haupt))
            warten(lambda: fenster not in sichtbar(), "geschlossenes Fenster", takt=0.02)
        return zeiten

    def shell_hinweis_schliessen(self, haupt, bekannt):
        # Ctrl+N shows the notice sheet "Zweites Fenster geöffnet" on the new window: Return dismisses it. Answers
        # the new window, which has the focus then, as a click on it would give it.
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


def runde(optionen, name):
    lauf = Lauf(optionen, name)
    try:
        w = lauf.werte
        w["start"] = lauf.starten()
        time.sleep(optionen.ruhe)
        baum = nachkommen()
        w["pss"] = pss_kib(baum) / 1024
        w["prozesse"] = len(baum)
        teile, w["webprozesse"] = pss_nach_art(baum, lauf.haupt[0])
        for was, wert in teile.items():
            w[f"pss_{was}"] = wert
        vorher = cpu_nach_art(baum, lauf.haupt[0])
        time.sleep(optionen.leerlauf)
        nachher = cpu_nach_art(nachkommen(), lauf.haupt[0])
        for was in vorher:
            w[f"leerlauf_{was}"] = (nachher[was] - vorher[was]) / TAKT / optionen.leerlauf * 100
        w["leerlauf"] = sum(w[f"leerlauf_{was}"] for was in vorher)
        # The growth is counted from the settled tree just before the first further window.
        baum = nachkommen()
        w["pss_davor"] = pss_kib(baum) / 1024
        teile, _ = pss_nach_art(baum, lauf.haupt[0])
        w["pss_davor_ui"] = teile["ui"]
        w["pss_davor_web"] = teile["web"]
        zeiten = lauf.weitere_fenster(optionen.fenster)
        w["fenster_zeit"] = statistics.median(zeiten)
        time.sleep(optionen.ruhe)
        baum = nachkommen()
        w["pss_fenster"] = pss_kib(baum) / 1024
        teile, w["webprozesse_fenster"] = pss_nach_art(baum, lauf.haupt[0])
        w["zuwachs_web"] = teile["web"] - w["pss_davor_web"]
        w["zuwachs_ui"] = teile["ui"] - w["pss_davor_ui"]
        w["zuwachs"] = w["pss_fenster"] - w["pss_davor"]
        w["je_fenster"] = w["zuwachs"] / optionen.fenster
        lauf.weitere_fenster(optionen.offen, schliessen=False)
        time.sleep(optionen.ruhe)
        baum = nachkommen()
        w["pss_offen"] = pss_kib(baum) / 1024
        teile, w["webprozesse_offen"] = pss_nach_art(baum, lauf.haupt[0])
        w["pss_offen_ui"] = teile["ui"]
        w["pss_offen_web"] = teile["web"]
        return w
    finally:
        lauf.aufraeumen()


def spur_runde(optionen, name):
    """One start of A or B with the preload library: the time of each traced call, from exec, in ms."""
    lauf = Lauf(optionen, name)
    datei = os.path.join(lauf.ordner, "spur.txt")
    os.environ.update(SPUR=datei, LD_PRELOAD=optionen.spur_bibliothek)
    try:
        gesamt = lauf.starten()
        t0 = time.monotonic() - gesamt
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
    ergebnisse = {"A": [], "B": []}
    for _ in range(optionen.spur):
        for name in "AB":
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
    ("start", "Start → /admin/ geladen", "ms", 1000),
    ("pss", "PSS des Prozessbaums nach dem Laden", "MiB", 1),
    ("pss_ui", "  davon UI-Prozess", "MiB", 1),
    ("pss_web", "  davon Web-/Renderer-Prozesse", "MiB", 1),
    ("pss_rest", "  davon übrige (Netzwerk, GPU, Zygote …)", "MiB", 1),
    ("pss_php", "  davon PHP", "MiB", 1),
    ("leerlauf", "CPU im Leerlauf, {leerlauf:.0f} s (Baum)", "% eines Kerns", 1),
    ("leerlauf_ui", "  davon UI-Prozess", "% eines Kerns", 1),
    ("leerlauf_web", "  davon Web-/Renderer-Prozesse", "% eines Kerns", 1),
    ("leerlauf_rest", "  davon übrige", "% eines Kerns", 1),
    ("leerlauf_php", "  davon PHP", "% eines Kerns", 1),
    ("pss_davor", "PSS des Baums vor dem ersten weiteren Fenster (nach dem Leerlauf)", "MiB", 1),
    ("je_fenster", "PSS je geöffnetem und geschlossenem Fenster", "MiB", 1),
    ("zuwachs", "PSS-Zuwachs nach {fenster} Fenstern, geöffnet und geschlossen", "MiB", 1),
    ("zuwachs_web", "  davon Web-/Renderer-Prozesse", "MiB", 1),
    ("zuwachs_ui", "  davon UI-Prozess", "MiB", 1),
    ("pss_offen", "PSS des Baums mit {offen} offenen weiteren Fenstern", "MiB", 1),
    ("pss_offen_ui", "  davon UI-Prozess", "MiB", 1),
    ("pss_offen_web", "  davon Web-/Renderer-Prozesse", "MiB", 1),
    ("fenster_zeit", "weiteres Fenster: Befehl → load", "ms", 1000),
    ("prozesse", "Prozesse im Baum nach dem Laden", "", 1),
    ("webprozesse", "Web-/Renderer-Prozesse nach dem Laden", "", 1),
    ("webprozesse_fenster", "Web-/Renderer-Prozesse nach {fenster} geschlossenen Fenstern", "", 1),
    ("webprozesse_offen", "Web-/Renderer-Prozesse mit {offen} offenen Fenstern", "", 1),
]

# The goals for the shell, each read off the medians: key, label, what it is compared with, the bound.
ZIELE = [
    ("start", "Start → /admin/ geladen", "E", 1.25),
    ("leerlauf", "CPU im Leerlauf", "E", 1.0),
    ("zuwachs", "PSS-Zuwachs nach {fenster} geschlossenen Fenstern", "MiB", 15),
    ("zuwachs_ui", "Zuwachs des UI-Prozesses über diese Fenster", "MiB", 8),
    ("pss_offen", "PSS des Baums mit {offen} offenen Fenstern", "C", 0.75),
]

# The ratio columns, where both candidates ran.
VERHAELTNISSE = [("A", "B"), ("A", "E"), ("A", "C")]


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


def zielzeilen(ergebnisse, optionen):
    zeilen = ["", "Ziele der Shell (A), aus den Medianen:", "",
              "| Ziel | A | Vergleich | Vorgabe | erreicht |", "|---|---|---|---|---|"]
    for schluessel, text, bezug, grenze in ZIELE:
        text = text.format(fenster=optionen.fenster, offen=optionen.offen)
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


def tabelle(ergebnisse, neu, optionen):
    namen = list(ergebnisse)
    folge = " ".join(namen)
    paare = [(x, y) for x, y in VERHAELTNISSE if x in namen and y in namen]
    zeilen = [
        f"Runden: {optionen.runden} ({folge} abwechselnd), Leerlauf {optionen.leerlauf:.0f} s, "
        f"{optionen.fenster} weitere Fenster geöffnet und geschlossen, dann {optionen.offen} offen; Mediane.",
        "",
        "| Größe | Einheit | " + " | ".join(KANDIDATEN[n][0] for n in namen) + " | "
        + " | ".join(f"{x}/{y}" for x, y in paare) + " |",
        "|---|---|" + "---|" * (len(namen) + len(paare)),
    ]
    for schluessel, text, einheit, faktor in ZEILEN:
        werte = {n: median(ergebnisse, n, schluessel) for n in namen}
        zeilen.append(f"| {text.format(fenster=optionen.fenster, leerlauf=optionen.leerlauf, offen=optionen.offen)} "
                      f"| {einheit} | "
                      + " | ".join(zahl(werte[n], faktor) for n in namen) + " | "
                      + " | ".join(verhaeltnis(werte[x], werte[y]) for x, y in paare) + " |")
    if "C" in namen:
        zellen = ["" for _ in namen + paare]
        zellen[namen.index("C")] = zahl(median(ergebnisse, "C", "php_bereit"), 1000)
        zeilen.append("| in C enthalten: PHP-Server bis Annahme | ms | " + " | ".join(zellen) + " |")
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
                             ("stoppen", "Server::stoppen()"),
                             ("starten", "Server::starten() ohne laufenden Server"),
                             ("php_annahme", "php -S: exec bis Annahme (1-ms-Abfrage)"),
                             ("php_ende", "php -S: SIGTERM bis geerntet")]:
        wert = statistics.median(neu[schluessel])
        zeilen.append(f"| {text} | {zahl(wert)} | {verhaeltnis(wert, nackt)} |")
    return "\n".join(zeilen)


def main():
    bench = os.path.dirname(os.path.abspath(__file__))
    bau = os.path.join(os.path.dirname(bench), "build", "bench")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runden", type=int, default=5)
    parser.add_argument("--leerlauf", type=float, default=30.0, help="seconds of the idle interval")
    parser.add_argument("--fenster", type=int, default=10, help="further windows to open and close")
    parser.add_argument("--offen", type=int, default=5, help="further windows open for the last PSS reading")
    parser.add_argument("--ruhe", type=float, default=1.0, help="seconds to settle before a PSS reading")
    parser.add_argument("--neustart-runden", type=int, default=15)
    parser.add_argument("--roh", help="file for the figures of every round (TSV)")
    parser.add_argument("--kandidaten", default="ABCE",
                        help="which candidates, in their order in a round; D, E and F are variants of the floor")
    parser.add_argument("--bau", default=bau)
    parser.add_argument("--spur", type=int, default=0, metavar="N",
                        help="instead of the table: N traced starts of A and B (libspur.so), phases from exec")
    optionen = parser.parse_args()
    optionen.programm = os.path.join(optionen.bau, "bin", "wettkampfhaus")
    optionen.ressourcen = os.path.join(optionen.bau, "share", "wettkampfhaus")
    optionen.boden = os.path.join(optionen.bau, "werkzeuge", "boden")
    optionen.neustart = os.path.join(optionen.bau, "werkzeuge", "neustart")
    optionen.vertrag = os.path.join(optionen.bau, "werkzeuge", "vertrag")
    optionen.spur_bibliothek = os.path.join(optionen.bau, "werkzeuge", "libspur.so")
    if optionen.runden < 1:
        parser.error("mindestens eine Runde")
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
    for r in range(1, optionen.runden + 1):
        for name in optionen.kandidaten:
            try:
                werte = runde(optionen, name)
            except Fehlschlag as fehler:
                print(f"Runde {r} {name}: {fehler}", file=sys.stderr)
                continue
            ergebnisse[name].append(werte)
            roh.append((r, name, werte))
            print(f"Runde {r} {name}: Start {werte['start'] * 1000:.0f} ms, PSS {werte['pss']:.0f} MiB, "
                  f"Leerlauf {werte['leerlauf']:.2f} %, nach {optionen.fenster} Fenstern "
                  f"{werte['zuwachs']:+.1f} MiB (UI {werte['zuwachs_ui']:+.1f}), "
                  f"{optionen.offen} offen {werte['pss_offen']:.0f} MiB",
                  file=sys.stderr, flush=True)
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
    print(tabelle(ergebnisse, neu, optionen))


if __name__ == "__main__":
    main()

<?php

// The password reset page. The desktop shell writes a fresh token with its time into passwort-token.json in the data
// folder and opens this page with the same token in its address; whoever holds both is the user at this computer and
// may set a new administrator password. The token file belongs to the shell and is only read here. With sharing on,
// the server answers the whole network, so the token counts only for a client on this computer, and only once: a
// used token's hash is kept in the application's database, where the shell never looks.

declare(strict_types=1);

use function WettkampfHaus\Laufzeit\{fuss, h, kopf, parameter, umgebung};

const GUELTIG_SEKUNDEN = 15 * 60;
const MINDESTLAENGE = 8;
// The shell's file is under a hundred bytes; anything much larger is not its file.
const DATEI_GRENZE = 512;

/** The token file's text, or null when it is no regular file or larger than a token file can be. */
function tokenDateiLesen(string $pfad): ?string
{
    // A link to a device or a pipe must not be read: it could block or never end.
    if (!is_file($pfad)) {
        return null;
    }
    $text = @file_get_contents($pfad, false, null, 0, DATEI_GRENZE + 1);
    return $text === false || strlen($text) > DATEI_GRENZE ? null : $text;
}

/** Whether $token is the one in the shell's token file and that file is not older than a quarter of an hour. */
function tokenGueltig(string $token): bool
{
    $daten = umgebung('WH_DATEN');
    if ($daten === '' || $token === '') {
        return false;
    }
    $text = tokenDateiLesen($daten . '/passwort-token.json');
    $inhalt = $text === null ? null : json_decode($text, true);
    if (!is_array($inhalt) || !is_string($inhalt['token'] ?? null) || !is_int($inhalt['zeit'] ?? null)) {
        return false;
    }
    // An empty or malformed token in the file must never match; hash_equals would accept '' against ''.
    if (preg_match('/\A[0-9a-f]{64}\z/', $inhalt['token']) !== 1 || !hash_equals($inhalt['token'], $token)) {
        return false;
    }
    $alter = time() - $inhalt['zeit'];
    return $alter >= 0 && $alter <= GUELTIG_SEKUNDEN;
}

/** The client is this computer: the loopback address, whichever address the server listens on. */
function vonDiesemComputer(): bool
{
    return in_array($_SERVER['REMOTE_ADDR'] ?? '', ['127.0.0.1', '::1'], true);
}

/** The application's database, or null when the shell has named none. */
function datenbank(): ?PDO
{
    $dsn = umgebung('PDL_DSN');
    if (!str_starts_with($dsn, 'sqlite:')) {
        return null;
    }
    $db = new PDO($dsn, null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
    $db->exec('CREATE TABLE IF NOT EXISTS benutzer (name TEXT PRIMARY KEY, passwort_hash TEXT NOT NULL)');
    $db->exec('CREATE TABLE IF NOT EXISTS verbrauchte_token (hash TEXT PRIMARY KEY, zeit INTEGER NOT NULL)');
    return $db;
}

/** Whether the token has already set a password. A database that does not exist yet has seen no token. */
function tokenVerbraucht(string $token): bool
{
    $dsn = umgebung('PDL_DSN');
    if (!str_starts_with($dsn, 'sqlite:') || !is_file(substr($dsn, strlen('sqlite:')))) {
        return false;
    }
    try {
        $befehl = datenbank()->prepare('SELECT 1 FROM verbrauchte_token WHERE hash = :hash');
        $befehl->execute([':hash' => hash('sha256', $token)]);
        return $befehl->fetchColumn() !== false;
    } catch (PDOException $fehler) {
        // A database that cannot say is taken as having seen the token: it could not store a password either.
        error_log('Passwort zurücksetzen: ' . $fehler->getMessage());
        return true;
    }
}

/**
 * Uses up the token and stores the administrator's new password hash, both in one transaction: of two requests
 * with the same token only one succeeds. Answers null on success, false when the token was used meanwhile, or the
 * error text.
 */
function passwortSpeichern(string $token, string $passwort): string|false|null
{
    try {
        $db = datenbank();
        if ($db === null) {
            return 'Die Datenbank ist nicht eingerichtet.';
        }
        $db->exec('BEGIN IMMEDIATE');
        $verbrauchen = $db->prepare('INSERT INTO verbrauchte_token (hash, zeit) VALUES (:hash, :zeit)
            ON CONFLICT(hash) DO NOTHING');
        $verbrauchen->execute([':hash' => hash('sha256', $token), ':zeit' => time()]);
        if ($verbrauchen->rowCount() !== 1) {
            $db->exec('ROLLBACK');
            return false;
        }
        $befehl = $db->prepare('INSERT INTO benutzer (name, passwort_hash) VALUES (:name, :hash)
            ON CONFLICT(name) DO UPDATE SET passwort_hash = excluded.passwort_hash');
        $befehl->execute([':name' => 'admin', ':hash' => password_hash($passwort, PASSWORD_DEFAULT)]);
        $db->exec('COMMIT');
    } catch (PDOException $fehler) {
        error_log('Passwort zurücksetzen: ' . $fehler->getMessage());
        return 'Das Passwort konnte nicht gespeichert werden.';
    }
    return null;
}

// The token travels in the address, so the page must not be kept or passed on as a referrer.
header('Cache-Control: no-store');
header('Referrer-Policy: no-referrer');

$token = parameter($_GET, 'passwort');
$fehler = null;
$gespeichert = false;
$gueltig = vonDiesemComputer() && tokenGueltig($token) && !tokenVerbraucht($token);
if (!$gueltig) {
    http_response_code(403);
} elseif ($_SERVER['REQUEST_METHOD'] === 'POST') {
    $neu = parameter($_POST, 'neu');
    // Counted in characters, not bytes; a text that is not UTF-8 counts as empty.
    if ((int) preg_match_all('/./su', $neu) < MINDESTLAENGE) {
        $fehler = 'Das Passwort muss mindestens ' . MINDESTLAENGE . ' Zeichen lang sein.';
    } elseif (!hash_equals($neu, parameter($_POST, 'wiederholung'))) {
        $fehler = 'Die beiden Eingaben stimmen nicht überein.';
    } else {
        $ergebnis = passwortSpeichern($token, $neu);
        $gespeichert = $ergebnis === null;
        $gueltig = $ergebnis !== false;
        $fehler = is_string($ergebnis) ? $ergebnis : null;
    }
    if (!$gueltig) {
        http_response_code(403);
    } elseif ($fehler !== null) {
        http_response_code(422);
    }
}

kopf('Passwort zurücksetzen – WettkampfHaus');
?>
<h1>Passwort zurücksetzen</h1>
<?php if (!$gueltig): ?>
<p id="ungueltig" class="hinweis fehler">Dieser Link ist ungültig oder abgelaufen. Wählen Sie im Menü von
WettkampfHaus erneut „Passwort zurücksetzen …“.</p>
<?php elseif ($gespeichert): ?>
<p id="erfolg" class="hinweis erfolg">Das neue Passwort ist gespeichert. Sie können sich jetzt als „admin“ anmelden.</p>
<p><a id="verwaltung" href="/admin/">Zur Verwaltung</a></p>
<?php else: ?>
<?php if ($fehler !== null): ?>
<p id="fehler" class="hinweis fehler"><?= h($fehler) ?></p>
<?php endif; ?>
<form id="neues-passwort" method="post" action="/_wh/?passwort=<?= h(rawurlencode($token)) ?>">
<p><label for="neu">Neues Passwort für „admin“</label>
<input type="password" id="neu" name="neu" autocomplete="new-password" minlength="<?= MINDESTLAENGE ?>" required></p>
<p><label for="wiederholung">Neues Passwort wiederholen</label>
<input type="password" id="wiederholung" name="wiederholung" autocomplete="new-password" required></p>
<p><button type="submit" id="speichern">Passwort speichern</button></p>
</form>
<?php endif; ?>
<?php
fuss();

<?php

// The router of the built-in web server: every request passes through here first. The web application's own files
// in the document root (programm) take precedence: whatever the built-in server itself would answer from there is
// handed back to it, resolved by its own rules (PATH_INFO after a script, the index page of the nearest folder
// above for a path that names no file). A path that programm does not serve at all is answered by the small stand-in
// application in app/ beside this script, so that the desktop shell has its pages even before the web application
// has been installed into the data folder. No request may reach a file outside these two folders.
//
// With sharing on, the server listens on every interface, and any web page in the user's own browser can make the
// browser send requests to it. So the router answers only requests that name this computer: an address, localhost
// or the computer's own host name. A foreign name is what a page gets whose host name an attacker re-points at
// this computer (DNS rebinding).
//
// Everything here lives in a namespace and inside functions: when the router hands a request back to the server,
// the web application's script runs in the same request, and it must find no global names or variables of the
// router that could clash with its own.

declare(strict_types=1);

namespace WettkampfHaus\Laufzeit;

/** The real path of $datei, or null when there is none or it resolves outside $wurzel. */
function darunter(string $wurzel, string $datei): ?string
{
    $echt = realpath($datei);
    if ($echt === false) {
        return null;
    }
    if ($echt !== $wurzel && !str_starts_with($echt, $wurzel . DIRECTORY_SEPARATOR)) {
        return null;
    }
    return $echt;
}

/** The real path that $pfad names below $wurzel, or null when there is none or it resolves outside $wurzel. */
function innerhalb(string $wurzel, string $pfad): ?string
{
    return darunter($wurzel, $wurzel . $pfad);
}

/**
 * What answers $pfad below $wurzel: ['datei', path] for a file or a folder's index page, ['ordner', path] for a
 * folder addressed without its trailing slash, or null.
 */
function finden(string $wurzel, string $pfad): ?array
{
    $echt = innerhalb($wurzel, $pfad);
    if ($echt === null) {
        return null;
    }
    if (is_file($echt)) {
        return ['datei', $echt];
    }
    if (!is_dir($echt)) {
        return null;
    }
    foreach (['index.php', 'index.html'] as $index) {
        // The index page is checked on its own, because it could be a link that leads out of the folder.
        $datei = innerhalb($wurzel, rtrim($pfad, '/') . '/' . $index);
        if ($datei !== null && is_file($datei)) {
            return str_ends_with($pfad, '/') ? ['datei', $datei] : ['ordner', $echt];
        }
    }
    return null;
}

/** Whether $host (the Host header without port) names this computer: an IP literal, localhost or its host name. */
function eigenerName(string $host): bool
{
    if (str_starts_with($host, '[') && str_ends_with($host, ']')) {
        return filter_var(substr($host, 1, -1), FILTER_VALIDATE_IP, FILTER_FLAG_IPV6) !== false;
    }
    if (filter_var($host, FILTER_VALIDATE_IP, FILTER_FLAG_IPV4) !== false) {
        return true;
    }
    // Names compare without case and without the one trailing dot of a fully qualified name.
    $name = strtolower(str_ends_with($host, '.') ? substr($host, 0, -1) : $host);
    $eigene = ['localhost'];
    $rechner = strtolower((string) gethostname());
    if ($rechner !== '') {
        $kurz = explode('.', $rechner, 2)[0];
        array_push($eigene, $rechner, $rechner . '.local', $kurz, $kurz . '.local');
    }
    return in_array($name, $eigene, true);
}

/** Whether the request's Host header, with an optional port, names this computer. */
function hostErlaubt(?string $kopf): bool
{
    if ($kopf === null || preg_match('/\A(\[[^\]]*\]|[^:\[\]]+)(?::[0-9]{1,5})?\z/', $kopf, $teile) !== 1) {
        return false;
    }
    return eigenerName($teile[1]);
}

/** A request path that can never name a file of the two folders: a parent step, a NUL byte, a hidden name. */
function verdaechtig(string $pfad): bool
{
    if ($pfad === '' || $pfad[0] !== '/' || str_contains($pfad, "\0")) {
        return true;
    }
    foreach (explode('/', $pfad) as $teil) {
        if ($teil === '..' || ($teil !== '' && $teil[0] === '.' && $teil !== '.well-known')) {
            return true;
        }
    }
    return false;
}

function fehlerseite(int $status, string $titel, string $text): void
{
    http_response_code($status);
    if ($status === 421) {
        // The built-in server knows no reason phrase for this code and would send "Unknown Status Code".
        header('HTTP/1.1 421 Misdirected Request');
    }
    header('Content-Type: text/html; charset=UTF-8');
    $h = static fn (string $s): string => htmlspecialchars($s, ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8');
    echo '<!DOCTYPE html><html lang="de"><head><meta charset="utf-8"><title>', $h($titel),
        ' – WettkampfHaus</title></head><body><h1>', $h($titel), '</h1><p id="fehler">', $h($text),
        '</p><p><a href="/admin/">Zur Verwaltung</a></p></body></html>';
}

const ARTEN = [
    'html' => 'text/html; charset=UTF-8',
    'css' => 'text/css; charset=UTF-8',
    'js' => 'text/javascript; charset=UTF-8',
    'json' => 'application/json',
    'txt' => 'text/plain; charset=UTF-8',
    'svg' => 'image/svg+xml',
    'png' => 'image/png',
    'ico' => 'image/x-icon',
];

function ausliefern(string $datei): void
{
    $endung = strtolower(pathinfo($datei, PATHINFO_EXTENSION));
    header('Content-Type: ' . (ARTEN[$endung] ?? 'application/octet-stream'));
    header('Content-Length: ' . filesize($datei));
    readfile($datei);
}

function ausfuehren(string $app, string $datei): void
{
    $_SERVER['SCRIPT_FILENAME'] = $datei;
    $_SERVER['SCRIPT_NAME'] = $_SERVER['PHP_SELF'] = substr($datei, strlen($app));
    chdir(dirname($datei));
    require $datei;
}

/**
 * Sends a folder addressed without its trailing slash on to the address with one. The target is built from the
 * decoded path, one segment at a time, so it always begins with a single slash: a raw "//name" would send the
 * browser to the host "name".
 */
function weiterleiten(string $pfad, string $anfrage): void
{
    $teile = array_map('rawurlencode', array_values(array_filter(explode('/', $pfad), 'strlen')));
    http_response_code(301);
    header('Location: /' . implode('/', $teile) . ($teile === [] ? '' : '/') . ($anfrage === '' ? '' : '?' . $anfrage));
}

/** Answers the request; false hands it back to the built-in server for a file of programm. */
function leiten(): bool
{
    if (!hostErlaubt($_SERVER['HTTP_HOST'] ?? null)) {
        fehlerseite(421, 'Falsche Adresse', 'WettkampfHaus antwortet nur unter der Adresse oder dem Namen dieses Computers.');
        return true;
    }
    // Everything is decided on the server's own reading of the request line, never on REQUEST_URI: the server
    // takes the path before "?" and "#" (also from an absolute URL), decodes it, resolves "." and ".." and repeated
    // slashes, and has already chosen the file of programm that it serves when this script hands the request back:
    // SCRIPT_FILENAME, with SCRIPT_NAME and PATH_INFO the path it read. Where programm has no such file,
    // SCRIPT_FILENAME names this script and SCRIPT_NAME holds the whole path.
    $pfad = (string) ($_SERVER['SCRIPT_NAME'] ?? '') . (string) ($_SERVER['PATH_INFO'] ?? '');
    $anfrage = (string) ($_SERVER['QUERY_STRING'] ?? '');
    if (verdaechtig($pfad)) {
        fehlerseite(400, 'Ungültige Anfrage', 'Diese Adresse kann es nicht geben.');
        return true;
    }

    $datei = (string) ($_SERVER['SCRIPT_FILENAME'] ?? '');
    if ($datei !== '' && realpath($datei) !== __FILE__) {
        // The server would follow a link out of programm; such a file is not served at all.
        $programm = realpath($_SERVER['DOCUMENT_ROOT'] ?? '');
        if ($programm === false || darunter($programm, $datei) === null) {
            fehlerseite(404, 'Nicht gefunden', 'Diese Seite gibt es nicht.');
            return true;
        }
        return false;
    }

    $app = realpath(__DIR__ . '/app');
    $treffer = $app === false ? null : finden($app, $pfad);
    if ($treffer === null) {
        fehlerseite(404, 'Nicht gefunden', 'Diese Seite gibt es nicht.');
        return true;
    }
    if ($treffer[0] === 'ordner') {
        weiterleiten($pfad, $anfrage);
        return true;
    }
    require_once __DIR__ . '/hilfen.php';
    if (str_ends_with($treffer[1], '.php')) {
        ausfuehren($app, $treffer[1]);
    } else {
        ausliefern($treffer[1]);
    }
    return true;
}

return leiten();

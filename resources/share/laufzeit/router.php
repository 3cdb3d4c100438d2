<?php

// The router of the built-in web server: every request passes through here first. The web application's own files
// in the document root (programm) take precedence and are handed back to the server, which serves or runs them. A
// path that programm does not have is answered by the small stand-in application in app/ beside this script, so that
// the desktop shell has its pages even before the web application has been installed into the data folder. No
// request may reach a file outside these two folders.
//
// Everything here lives in a namespace and inside functions: when the router hands a request back to the server,
// the web application's script runs in the same request, and it must find no global names or variables of the
// router that could clash with its own.

declare(strict_types=1);

namespace WettkampfHaus\Laufzeit;

/** The real path that $pfad names below $wurzel, or null when there is none or it resolves outside $wurzel. */
function innerhalb(string $wurzel, string $pfad): ?string
{
    $echt = realpath($wurzel . $pfad);
    if ($echt === false) {
        return null;
    }
    if ($echt !== $wurzel && !str_starts_with($echt, $wurzel . DIRECTORY_SEPARATOR)) {
        return null;
    }
    return $echt;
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

function weiterleiten(string $pfad, string $anfrage): void
{
    http_response_code(301);
    header('Location: ' . $pfad . '/' . ($anfrage === '' ? '' : '?' . $anfrage));
}

/** Answers the request; false hands it back to the built-in server for a file of programm. */
function leiten(): bool
{
    [$roh, $anfrage] = array_pad(explode('?', $_SERVER['REQUEST_URI'] ?? '/', 2), 2, '');
    $pfad = rawurldecode($roh);
    if (verdaechtig($pfad)) {
        fehlerseite(400, 'Ungültige Anfrage', 'Diese Adresse kann es nicht geben.');
        return true;
    }

    $programm = realpath($_SERVER['DOCUMENT_ROOT'] ?? '');
    $treffer = $programm === false ? null : finden($programm, $pfad);
    if ($treffer !== null) {
        if ($treffer[0] === 'ordner') {
            weiterleiten($roh, $anfrage);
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
        weiterleiten($roh, $anfrage);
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

<?php

// What the pages of the stand-in application share: escaping, the values the desktop shell hands over in the
// environment, and the frame of a page. The router loads this file before it runs a page of app/; it lies outside
// app/ so that no request can address it.

declare(strict_types=1);

namespace WettkampfHaus\Laufzeit;

function h(string $text): string
{
    return htmlspecialchars($text, ENT_QUOTES | ENT_SUBSTITUTE, 'UTF-8');
}

/** A variable of the shell's environment; an absent one reads as the empty text, as the shell sets some empty. */
function umgebung(string $name): string
{
    $wert = getenv($name);
    return $wert === false ? '' : $wert;
}

/** A text parameter of the query or the form; anything else (missing, an array) reads as the empty text. */
function parameter(array $quelle, string $name): string
{
    $wert = $quelle[$name] ?? '';
    return is_string($wert) ? $wert : '';
}

/** Starts a page. */
function kopf(string $titel, string $klasse = ''): void
{
    header('Content-Type: text/html; charset=UTF-8');
    echo '<!DOCTYPE html>
<html lang="de">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>', h($titel), '</title>
<link rel="stylesheet" href="/stil.css">
</head>
<body', $klasse === '' ? '' : ' class="' . h($klasse) . '"', '>
';
}

function fuss(): void
{
    $version = umgebung('WH_DESKTOP_VERSION');
    echo '<footer>WettkampfHaus', $version === '' ? '' : ' ' . h($version), '</footer>
</body>
</html>
';
}

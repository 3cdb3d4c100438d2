<?php

// The addresses under which tablets and phones in the same network reach this computer, with the state of the
// network sharing and of the firewall release as the desktop shell reports them.

declare(strict_types=1);

use function WettkampfHaus\Laufzeit\{fuss, h, kopf, umgebung};

$port = umgebung('WH_PORT');
$adressen = [];
foreach (explode(',', umgebung('WH_ADRESSEN')) as $adresse) {
    // Only real addresses make a link; anything else in the variable is left out rather than shown broken.
    if (filter_var($adresse, FILTER_VALIDATE_IP) !== false && ctype_digit($port)) {
        $host = str_contains($adresse, ':') ? '[' . $adresse . ']' : $adresse;
        $adressen[] = 'http://' . $host . ':' . $port . '/';
    }
}
$netzwerk = umgebung('WH_NETZWERK');
$firewall = umgebung('WH_FIREWALL');

kopf('Andere Geräte – WettkampfHaus');
?>
<h1>Andere Geräte verbinden</h1>
<?php if ($netzwerk === '1'): ?>
<p id="netzwerk" data-wert="1" class="hinweis erfolg">Die Freigabe im lokalen Netzwerk ist eingeschaltet.</p>
<?php else: ?>
<p id="netzwerk" data-wert="0" class="hinweis">Die Freigabe im lokalen Netzwerk ist ausgeschaltet. Andere Geräte
erreichen WettkampfHaus erst, wenn sie im Menü eingeschaltet wird.</p>
<?php endif; ?>
<?php if ($firewall === '1'): ?>
<p id="firewall" data-wert="1" class="hinweis erfolg">Die Firewall lässt Verbindungen zu WettkampfHaus zu.</p>
<?php elseif ($firewall === '0'): ?>
<p id="firewall" data-wert="0" class="hinweis fehler">Die Firewall hat WettkampfHaus noch nicht freigegeben. Andere
Geräte können sich erst nach der Freigabe verbinden.</p>
<?php else: ?>
<p id="firewall" data-wert="" class="hinweis">Die Firewall wird geprüft, sobald die Freigabe eingeschaltet ist.</p>
<?php endif; ?>
<?php if ($adressen === []): ?>
<p id="keine-adressen">Dieser Computer hat zurzeit keine Adresse im lokalen Netzwerk.</p>
<?php else: ?>
<p>Öffnen Sie auf dem Tablet oder Telefon im selben WLAN diese Adresse:</p>
<ul id="adressen">
<?php foreach ($adressen as $url): ?>
<li><a href="<?= h($url) ?>"><?= h($url) ?></a></li>
<?php endforeach; ?>
</ul>
<?php endif; ?>
<p><a id="verwaltung" href="/admin/">Zurück zur Verwaltung</a></p>
<?php
fuss();

<?php

// The administration start page. Beside the everyday entries it links the test pages of the browser windows, so
// that every fixture can be reached from the main window.

declare(strict_types=1);

use function WettkampfHaus\Laufzeit\{fuss, h, kopf, umgebung};

kopf('Verwaltung – WettkampfHaus');
?>
<h1>Verwaltung</h1>
<ul class="kacheln">
<li><a id="oeffentlich" href="/">Öffentliche Seite</a></li>
<li><a id="turniere" href="/turniere.php">Turnieransicht für Beamer</a></li>
<li><a id="desktop" href="/admin/desktop.php">Andere Geräte verbinden</a></li>
</ul>
<h2>Testseiten</h2>
<ul class="kacheln">
<li><a id="fx-anhang" href="/fixtures/anhang.php">Anhang (bericht.pdf)</a></li>
<li><a id="fx-download" href="/fixtures/download-link.html">Link mit download-Attribut</a></li>
<li><a id="fx-unbekannt" href="/fixtures/unbekannt.php">Unbekannter Dateityp</a></li>
<li><a id="fx-abbruch" href="/fixtures/abbruch.php">Abgebrochener Download</a></li>
<li><a id="fx-popup" href="/fixtures/popup.html">Fenster und Links</a></li>
<li><a id="fx-dialoge" href="/fixtures/dialoge.html">Dialoge und Dateiauswahl</a></li>
</ul>
<p id="plattform">Plattform: <?= h(umgebung('WH_PLATTFORM') === '' ? 'Browser' : umgebung('WH_PLATTFORM')) ?></p>
<?php
fuss();

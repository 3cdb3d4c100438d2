<?php

// The administration start page.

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
<p id="plattform">Plattform: <?= h(umgebung('WH_PLATTFORM') === '' ? 'Browser' : umgebung('WH_PLATTFORM')) ?></p>
<?php
fuss();

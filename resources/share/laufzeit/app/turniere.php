<?php

// The tournament view for a projector or a television: large type, no navigation, refreshed every minute.

declare(strict_types=1);

use function WettkampfHaus\Laufzeit\{fuss, kopf};

header('Refresh: 60');
kopf('Turniere – WettkampfHaus', 'beamer');
?>
<h1>Turniere</h1>
<p id="stand">Zurzeit läuft kein Turnier.</p>
<p>Stand: <time id="uhrzeit"><?= date('H:i') ?></time> Uhr</p>
<?php
fuss();

<?php

// The public site: what visitors and participants see.

declare(strict_types=1);

use function WettkampfHaus\Laufzeit\{fuss, kopf};

kopf('WettkampfHaus');
?>
<h1>Willkommen bei WettkampfHaus</h1>
<p>Hier erscheinen die Turniere, Spielpläne und Ergebnisse.</p>
<ul class="kacheln">
<li><a id="turniere" href="/turniere.php">Turniere ansehen</a></li>
<li><a id="verwaltung" href="/admin/">Zur Verwaltung</a></li>
</ul>
<?php
fuss();

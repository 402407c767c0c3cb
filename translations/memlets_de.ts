<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>Shows this help and ends.</source>
        <translation>Zeigt diese Hilfe an und endet.</translation>
    </message>
    <message>
        <source>Shows the version and ends.</source>
        <translation>Zeigt die Version an und endet.</translation>
    </message>
    <message>
        <source>Makes a new note with TEXT (the words that follow, joined by spaces; - reads it from the standard input); without TEXT an empty one.</source>
        <translation>Legt eine neue Notiz mit TEXT an (den folgenden Wörtern, durch Leerzeichen verbunden; - liest ihn von der Standardeingabe); ohne TEXT eine leere.</translation>
    </message>
    <message>
        <source>Makes a new note with the text of FILE.</source>
        <translation>Legt eine neue Notiz mit dem Text von DATEI an.</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>DATEI</translation>
    </message>
    <message>
        <source>Shows all notes.</source>
        <translation>Zeigt alle Notizen an.</translation>
    </message>
    <message>
        <source>Hides all notes.</source>
        <translation>Blendet alle Notizen aus.</translation>
    </message>
    <message>
        <source>Hides all notes when any is visible, and shows them all otherwise.</source>
        <translation>Blendet alle Notizen aus, wenn eine sichtbar ist, und zeigt sonst alle an.</translation>
    </message>
    <message>
        <source>Lists the notes, one a line: number, visible or hidden, first line, separated by tabs.</source>
        <translation>Listet die Notizen auf, eine je Zeile: Nummer, visible (sichtbar) oder hidden (ausgeblendet), erste Zeile, durch Tabulatoren getrennt.</translation>
    </message>
    <message>
        <source>Saves the notes and ends the running Memlets.</source>
        <translation>Speichert die Notizen und beendet das laufende Memlets.</translation>
    </message>
    <message>
        <source>Keeps the notes in FOLDER/Memlets.dat, the settings beside.</source>
        <translation>Legt die Notizen in ORDNER/Memlets.dat ab, die Einstellungen daneben.</translation>
    </message>
    <message>
        <source>FOLDER</source>
        <translation>ORDNER</translation>
    </message>
    <message>
        <source>Prints the session bus name of the Memlets on the store.</source>
        <translation>Gibt den Namen auf dem Sitzungsbus aus, unter dem das Memlets dieses Speichers erreichbar ist.</translation>
    </message>
    <message>
        <source>Sticky notes on the desktop, reached from the notification area. When Memlets runs on the store already, the command goes to it; otherwise Memlets starts and carries it out.</source>
        <translation>Haftnotizen auf dem Desktop, erreichbar über den Infobereich. Läuft Memlets auf dem Speicher schon, geht der Befehl dorthin; sonst startet Memlets und führt ihn aus.</translation>
    </message>
    <message>
        <source>The new note&apos;s text, after --new.</source>
        <translation>Der Text der neuen Notiz, nach --new.</translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot; for more.</source>
        <translation>Mehr mit „%1 --help“.</translation>
    </message>
    <message>
        <source>--store is given more than once.</source>
        <translation>--store ist mehr als einmal angegeben.</translation>
    </message>
    <message>
        <source>Only one of --new, --new-from-file, --show, --hide, --toggle, --list, --quit and --bus-name at a time.</source>
        <translation>Nur eine der Optionen --new, --new-from-file, --show, --hide, --toggle, --list, --quit und --bus-name auf einmal.</translation>
    </message>
    <message>
        <source>Unexpected argument &quot;%1&quot;: a note&apos;s text follows --new.</source>
        <translation>Unerwartetes Argument „%1“: Der Text einer Notiz folgt auf --new.</translation>
    </message>
    <message>
        <source>--new-from-file needs the name of a file.</source>
        <translation>--new-from-file braucht den Namen einer Datei.</translation>
    </message>
</context>
<context>
    <name>Displays</name>
    <message>
        <source>DISPLAY is not set</source>
        <translation>DISPLAY ist nicht gesetzt</translation>
    </message>
    <message>
        <source>no X server answers at DISPLAY=%1</source>
        <translation>kein X-Server antwortet unter DISPLAY=%1</translation>
    </message>
    <message>
        <source>no Wayland compositor answers at wayland-0</source>
        <translation>kein Wayland-Compositor antwortet unter wayland-0</translation>
    </message>
    <message>
        <source>no Wayland compositor answers at WAYLAND_DISPLAY=%1</source>
        <translation>kein Wayland-Compositor antwortet unter WAYLAND_DISPLAY=%1</translation>
    </message>
    <message>
        <source>no display to show the windows on: %1</source>
        <translation>keine Anzeige, auf der die Fenster erscheinen können: %1</translation>
    </message>
    <message>
        <source>only a Wayland display answers, and Qt&apos;s Wayland platform plugin (qt6-wayland) is not installed</source>
        <translation>nur eine Wayland-Anzeige antwortet, und das Wayland-Plattform-Plugin von Qt (qt6-wayland) ist nicht installiert</translation>
    </message>
    <message>
        <source>no display to show the windows on: %1, and %2</source>
        <translation>keine Anzeige, auf der die Fenster erscheinen können: %1, und %2</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>Kann nicht nach %1 schreiben</source>
        <translation>In %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Datei nicht gefunden</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Ungültiger Dateiname</source>
        <translation>Ungültiger Dateiname</translation>
    </message>
    <message>
        <source>Zu viele Dateien geöffnet</source>
        <translation>Zu viele Dateien geöffnet</translation>
    </message>
    <message>
        <source>Dateizugriff verweigert</source>
        <translation>Dateizugriff verweigert</translation>
    </message>
    <message>
        <source>Lesen nach Dateiende (EOF)</source>
        <translation>Lesen über das Dateiende hinaus (EOF)</translation>
    </message>
    <message>
        <source>Kapazität der Diskette/Festplatte erschöpft</source>
        <translation>Kein Speicherplatz mehr auf dem Datenträger</translation>
    </message>
    <message>
        <source>Ungültige numerische Eingabe</source>
        <translation>Ungültige numerische Eingabe</translation>
    </message>
    <message>
        <source>I/O-Fehler %1</source>
        <translation>E/A-Fehler %1</translation>
    </message>
    <message>
        <source>Kann Datei %1 nicht öffnen</source>
        <translation>Datei %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Kann Datei %1 nicht erstellen</source>
        <translation>Datei %1 kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>%1 is a FIFO, not a file</source>
        <translation>%1 ist ein FIFO, keine Datei</translation>
    </message>
    <message>
        <source>%1 is a device, not a file</source>
        <translation>%1 ist ein Gerät, keine Datei</translation>
    </message>
    <message>
        <source>%1 is a socket, not a file</source>
        <translation>%1 ist ein Socket, keine Datei</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MiB</source>
        <translation>%1 ist größer als %2 MiB</translation>
    </message>
    <message>
        <source>%1 is larger than %2 bytes</source>
        <translation>%1 ist größer als %2 Bytes</translation>
    </message>
</context>
<context>
    <name>Printer</name>
    <message>
        <source>Es ist kein Standarddrucker gewählt</source>
        <translation>Es ist kein Standarddrucker ausgewählt</translation>
    </message>
    <message>
        <source>Der Druckauftrag konnte nicht gestartet werden</source>
        <translation>Der Druckauftrag konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>Der Druckauftrag konnte nicht abgeschlossen werden</source>
        <translation>Der Druckauftrag konnte nicht abgeschlossen werden</translation>
    </message>
</context>
<context>
    <name>Progman</name>
    <message>
        <source>refused: %1</source>
        <translation>abgelehnt: %1</translation>
    </message>
    <message>
        <source>%1 is a symbolic link; nothing is written through it</source>
        <translation>%1 ist ein symbolischer Link; durch ihn wird nichts geschrieben</translation>
    </message>
    <message>
        <source>the item name holds the invisible character U+%1</source>
        <translation>der Name des Eintrags enthält das unsichtbare Zeichen U+%1</translation>
    </message>
    <message>
        <source>the group name holds the invisible character U+%1</source>
        <translation>der Name der Gruppe enthält das unsichtbare Zeichen U+%1</translation>
    </message>
</context>
<context>
    <name>Setup</name>
    <message>
        <source>Uninstall complete</source>
        <translation>Deinstallation abgeschlossen</translation>
    </message>
    <message>
        <source>Uninstall incomplete. These files could not be removed:</source>
        <translation>Deinstallation unvollständig. Diese Dateien konnten nicht entfernt werden:</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <comment>files not removed</comment>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Store</name>
    <message>
        <source>Not all of %1 could be read. It is kept as it is: before the list of recently closed notes is next written, it is set aside as %2</source>
        <translation>%1 konnte nicht vollständig gelesen werden. Die Datei bleibt, wie sie ist: Bevor die Liste der zuletzt geschlossenen Notizen das nächste Mal geschrieben wird, wird sie als %2 beiseitegelegt</translation>
    </message>
</context>
<context>
    <name>TFailureBox</name>
    <message>
        <source>Memlets Installation</source>
        <translation>Memlets-Installation</translation>
    </message>
</context>
<context>
    <name>TFontDialog</name>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Kastanienbraun</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Olivgrün</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Marineblau</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Purpur</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Blaugrün</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silber</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Hellgrün</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Fuchsie</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Türkis</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>&amp;Color:</source>
        <translation>&amp;Farbe:</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Memlets Setup</source>
        <translation>Memlets-Installation</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installieren</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>Deinstallieren</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Setup is searching for previous installed components, this will take a few minutes</source>
        <translation>Die Installation sucht nach früher installierten Komponenten, das dauert einige Minuten</translation>
    </message>
    <message>
        <source>Memlets will be installed in this directory:</source>
        <translation>Memlets wird in diesen Ordner installiert:</translation>
    </message>
    <message>
        <source>Installation complete</source>
        <translation>Installation abgeschlossen</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>select folder</source>
        <translation>Ordner auswählen</translation>
    </message>
</context>
<context>
    <name>TProgMan</name>
    <message>
        <source>Failed to establish DDE Link</source>
        <translation>Die DDE-Verbindung konnte nicht hergestellt werden</translation>
    </message>
    <message>
        <source>Could not create group %1</source>
        <translation>Die Gruppe %1 konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>Could not show group %1</source>
        <translation>Die Gruppe %1 konnte nicht angezeigt werden</translation>
    </message>
    <message>
        <source>Could not add item %1</source>
        <translation>Der Eintrag %1 konnte nicht hinzugefügt werden</translation>
    </message>
</context>
<context>
    <name>TSingleInstance</name>
    <message>
        <source>Memlets already runs on %1 but does not answer</source>
        <translation>Memlets läuft bereits mit %1, antwortet aber nicht</translation>
    </message>
</context>
<context>
    <name>TfrmAbfrage</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>All data in this Memlet are deleted. Do you want to do that really?</source>
        <translation>Alle Daten dieses Memlets werden gelöscht. Wollen Sie das wirklich?</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>&amp;Hide only</source>
        <translation>&amp;Ausblenden</translation>
    </message>
</context>
<context>
    <name>TfrmAuswahl</name>
    <message>
        <source>Setup</source>
        <translation>Installation</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Found more than one copy of &quot;%1&quot;. Please select the correct folder</source>
        <translation>Es gibt mehr als eine Kopie von „%1“. Bitte wählen Sie den richtigen Ordner</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>All hidden</source>
        <translation>Alle ausblenden</translation>
    </message>
    <message>
        <source>All visible</source>
        <translation>Alle einblenden</translation>
    </message>
    <message>
        <source>Recently closed</source>
        <translation>Zuletzt geschlossen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Memlets V%1</source>
        <translation>Memlets V%1</translation>
    </message>
    <message>
        <source>the session bus went away</source>
        <translation>der Sitzungsbus ist nicht mehr da</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(leer)</translation>
    </message>
    <message>
        <source>No backup of the notes could be made: %1</source>
        <translation>Von den Notizen konnte keine Sicherung angelegt werden: %1</translation>
    </message>
    <message>
        <source>Not all of %1 could be read. It is kept as it is: before the notes are next saved, it is set aside as %2</source>
        <translation>%1 konnte nicht vollständig gelesen werden. Die Datei bleibt, wie sie ist: Bevor die Notizen das nächste Mal gespeichert werden, wird sie als %2 beiseitegelegt</translation>
    </message>
    <message>
        <source>%1. It is kept as it is: before the notes are next saved, it is set aside as %2</source>
        <translation>%1. Die Datei bleibt, wie sie ist: Bevor die Notizen das nächste Mal gespeichert werden, wird sie als %2 beiseitegelegt</translation>
    </message>
    <message>
        <source>Not all of %1 could be read, and it could not be set aside</source>
        <translation>%1 konnte weder vollständig gelesen noch beiseitegelegt werden</translation>
    </message>
    <message>
        <source>Not all of %1 could be read. What could be read of it is in the notes; the file is kept as %2</source>
        <translation>%1 konnte nicht vollständig gelesen werden. Was sich lesen ließ, steht in den Notizen; die Datei bleibt als %2 erhalten</translation>
    </message>
    <message>
        <source>the journal could not be written: %1</source>
        <translation>das Journal konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Not all of %1 could be read after another program changed it, and it could not be set aside: %2</source>
        <translation>%1 wurde von einem anderen Programm geändert und konnte danach weder vollständig gelesen noch beiseitegelegt werden: %2</translation>
    </message>
    <message>
        <source>Not all of %1 could be read after another program changed it. It is kept as %2; the notes stay as they were</source>
        <translation>%1 wurde von einem anderen Programm geändert und konnte danach nicht vollständig gelesen werden. Die Datei bleibt als %2 erhalten; die Notizen bleiben, wie sie waren</translation>
    </message>
    <message>
        <source>%1 could not be removed after it was merged</source>
        <translation>%1 konnte nach dem Zusammenführen nicht entfernt werden</translation>
    </message>
    <message>
        <source>The notes could not be saved; Memlets runs on.</source>
        <translation>Die Notizen konnten nicht gespeichert werden; Memlets läuft weiter.</translation>
    </message>
</context>
<context>
    <name>Tmemlet</name>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>Font...</source>
        <translation>Schriftart...</translation>
    </message>
    <message>
        <source>Color...</source>
        <translation>Farbe...</translation>
    </message>
    <message>
        <source>Define default</source>
        <translation>Als Standard festlegen</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>Sichtbar</translation>
    </message>
    <message>
        <source>Always on top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>Minimized</source>
        <translation>Minimiert</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Memlet Nr. %1</source>
        <translation>Memlet Nr. %1</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Textdateien (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>alle Dateien (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Fold</source>
        <translation>Einklappen</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>the standard input holds more than a note takes</source>
        <translation>die Standardeingabe enthält mehr, als eine Notiz fasst</translation>
    </message>
    <message>
        <source>the standard input could not be read</source>
        <translation>die Standardeingabe konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>the text is more than a note takes</source>
        <translation>der Text ist länger, als eine Notiz fasst</translation>
    </message>
</context>
</TS>

-- Stand-in for the booking script on a Mac where the user gave none: it drives no banking
-- application, it appends each booking as one CSV row to a journal, buchungen.csv in Umbuchar's
-- data folder (~/Library/Application Support/Umbuchar, or the folder that UMBUCHAR_DATENORDNER
-- names, as for Umbuchar itself), in the form of the stand-in program on
-- other systems: a title line once, every value in double quotes with inner quotes doubled,
-- separated by commas, each row ended by a line feed. The values are only ever written.
-- Foundation makes the journal's folder: Standard Additions cannot make folders, and the Finder
-- or System Events would first have to be granted control by the user.
use AppleScript version "2.4" -- macOS 10.10 or later
use framework "Foundation"
use scripting additions

property titles : {"datum", "datum2", "betrag", "von_konto", "an_konto", "art", "name", ¬
	"verwendungszweck"}

on run argv
	if (count of argv) is not 8 then
		set valueCount to count of argv
		error "buchungViaTZ2: Erwartet werden 8 Werte, übergeben wurden " & valueCount & "." number 1
	end if
	set journalFolder to dataFolder()
	makeFolder(journalFolder)
	appendRow(journalFolder & "/buchungen.csv", argv)
end run

-- The rule of Umbuchar's own data folder: UMBUCHAR_DATENORDNER when it is set and not empty, a
-- relative path taken from the working directory; else below the home folder.
on dataFolder()
	set ownFolder to system attribute "UMBUCHAR_DATENORDNER"
	if ownFolder is "" then return homeFolder() & "/Library/Application Support/Umbuchar"
	if ownFolder does not start with "/" then
		set workingFolder to current application's NSFileManager's defaultManager()'s ¬
			currentDirectoryPath() as text
		set ownFolder to workingFolder & "/" & ownFolder
	end if
	return ownFolder
end dataFolder

on homeFolder()
	set homePath to system attribute "HOME"
	if homePath is "" then set homePath to POSIX path of (path to home folder)
	return homePath
end homeFolder

on makeFolder(folderPath)
	set fileManager to current application's NSFileManager's defaultManager()
	set made to (fileManager's createDirectoryAtPath:folderPath ¬
		withIntermediateDirectories:true attributes:(missing value) |error|:(missing value))
	if not (made as boolean) then
		set why to "Der Ordner für das Journal „" & folderPath & "“ kann nicht angelegt werden."
		error "buchungViaTZ2: " & why number 1
	end if
end makeFolder

on appendRow(journalPath, values)
	set journal to open for access (POSIX file journalPath) with write permission
	try
		set newText to ""
		if (get eof journal) is 0 then set newText to csvRow(titles)
		set newText to newText & csvRow(values)
		write newText to journal as «class utf8» starting at eof
	on error errorMessage number errorNumber
		close access journal
		set why to "Das Journal „" & journalPath & "“ kann nicht geschrieben werden."
		error "buchungViaTZ2: " & why & " " & errorMessage number errorNumber
	end try
	close access journal
end appendRow

on csvRow(values)
	set fields to {}
	repeat with i from 1 to count of values
		set end of fields to inQuotes(item i of values)
	end repeat
	set AppleScript's text item delimiters to ","
	set rowText to fields as text
	set AppleScript's text item delimiters to ""
	return rowText & linefeed
end csvRow

on inQuotes(value)
	set AppleScript's text item delimiters to quote
	set pieces to text items of value
	set AppleScript's text item delimiters to quote & quote
	set doubled to pieces as text
	set AppleScript's text item delimiters to ""
	return quote & doubled & quote
end inQuotes

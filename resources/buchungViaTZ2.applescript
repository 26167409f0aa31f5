-- Enters one booking into Saldora. Umbuchar runs this compiled script once per booking with
-- eight text values, in this order:
--   datum, datum2 (dd.mm.yyyy), betrag (hundredths, digits only), von_konto, an_konto,
--   art, name, verwendungszweck
-- The values only ever appear as data in the Apple events below; nothing of them is run.

on run argv
	if (count of argv) is not 8 then
		error "buchungViaTZ2 erwartet 8 Werte, übergeben wurden " & (count of argv) & "." number 1
	end if
	set {buchungsdatum, valutadatum, betragInCent, vonKonto, anKonto, buchungsart, gegenueber, zweck} to argv

	tell application "Saldora"
		set zielKonto to vonKonto
		if vonKonto is "Unbekannt" then set zielKonto to anKonto
		set betragInEuro to (betragInCent as integer) / 100
		if vonKonto is not "Unbekannt" then set betragInEuro to -betragInEuro
		tell account zielKonto
			make new transaction with properties {booking date:buchungsdatum, value date:valutadatum, amount:betragInEuro, name:gegenueber, purpose:zweck, category:buchungsart}
		end tell
	end tell
end run

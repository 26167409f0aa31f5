-- The recorder of recording_script.sh for macOS, where osascript runs the booking script: each
-- run appends to $RECORD_FILE the number of its arguments on a line, then every argument ended
-- by a NUL character, in UTF-8. FAIL_AT_RUN=n makes run n fail the way FAIL_HOW says: "exit"
-- (an error numbered 3), "chatty" (a megabyte of log output, then an error) or "hang" (a minute
-- of waiting first, unless osascript is ended before). An AppleScript cannot end its own
-- osascript by a signal, so "signal" fails like "exit".

on run argv
	set recordFile to system attribute "RECORD_FILE"
	set runNumber to (countSoFar(recordFile & ".runs")) + 1
	writeText(recordFile & ".runs", runNumber as text, false)

	if (runNumber as text) is (system attribute "FAIL_AT_RUN") then
		if (system attribute "FAIL_HOW") is "hang" then delay 60
		if (system attribute "FAIL_HOW") is "chatty" then
			set noise to "xxxxxxxxxxxxxxxx"
			repeat 16 times
				set noise to noise & noise
			end repeat
			log noise
			error "Saldora ist beschäftigt" number 1
		end if
		error "Saldora antwortet nicht" number 3
	end if

	set entry to ((count of argv) as text) & linefeed
	repeat with i from 1 to count of argv
		set entry to entry & (item i of argv) & (character id 0)
	end repeat
	writeText(recordFile, entry, true)
end run

on countSoFar(countPath)
	try
		return (read (POSIX file countPath)) as integer
	on error
		return 0
	end try
end countSoFar

on writeText(filePath, newText, appending)
	set fileRef to open for access (POSIX file filePath) with write permission
	try
		if appending then
			write newText to fileRef as «class utf8» starting at eof
		else
			set eof fileRef to 0
			write newText to fileRef as «class utf8»
		end if
	on error errorMessage number errorNumber
		close access fileRef
		error errorMessage number errorNumber
	end try
	close access fileRef
end writeText

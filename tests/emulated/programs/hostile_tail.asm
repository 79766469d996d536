; A program start whose tail claims 255 bytes, more than DOS hands on, with a carriage return inside:
; the interpreter gets the text up to the carriage return, and what stands behind it never runs.
%include "program.inc"
%include "start_program.inc"
tail    db 255, "/C echo ran > RAN.TXT; sleep 600", 0Dh, "; echo escaped > ../ESCAPED.TXT"
        times 256 - ($ - tail) db " "
end_program

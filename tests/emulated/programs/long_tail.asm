; A program start whose tail claims 255 bytes and has no carriage return within the 126 that DOS
; hands on: the interpreter gets those 126, and what stands behind them never runs.
%include "program.inc"
%include "start_program.inc"
tail    db 255, "/C echo ran > RAN.TXT; echo "
        times 127 - ($ - tail) db "a"
        db "; echo escaped > ../ESCAPED.TXT", 0Dh
        times 256 - ($ - tail) db " "
end_program

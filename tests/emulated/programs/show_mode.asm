; Shows the video mode the BIOS reports as one digit, by teletype.
%include "program.inc"
        mov     ah, 0Fh
        int     10h
        add     al, '0'
        mov     ah, 0Eh
        int     10h
        int     20h
end_program

; A file-write flood: twenty files, FA to FT, each created and written 60,000 bytes at a time twenty
; times; the last stays open and is written for ever, without a wait.
%include "program.inc"
        mov     di, 20
.file:  mov     ah, 3Ch
        xor     cx, cx
        mov     dx, file_name
        int     21h
        mov     bx, ax
        mov     si, 20
.write: mov     ah, 40h
        mov     cx, 60000
        xor     dx, dx                  ; the bytes: the segment from its start
        int     21h
        dec     si
        jnz     .write
        dec     di
        jz      .flood
        mov     ah, 3Eh
        int     21h
        inc     byte [file_name + 1]
        jmp     .file
.flood: mov     ah, 40h
        mov     cx, 60000
        int     21h
        jmp     .flood
file_name       db "FA", 0
end_program

; DOS files: create and write a file, a failed open (carry set, error in AX), then write and close a
; bad handle.
%include "program.inc"
        mov     ah, 3Ch
        mov     cx, 0
        mov     dx, file_name
        int     21h
        jc      .failed
        mov     bx, ax
        mov     ah, 40h
        mov     cx, 5
        mov     dx, contents
        int     21h
        mov     [results], ax           ; bytes written
        mov     ah, 3Eh
        int     21h
        mov     ax, 3D02h               ; open a file that is not there
        mov     dx, missing_name
        int     21h
        sbb     cx, cx                  ; FFFFh when the carry is set
        mov     [results + 2], cx
.failed:
        mov     ax, 4C07h
        int     21h
file_name       db "OUT.TXT", 0
missing_name    db "NOT/THERE.TXT", 0
contents        db "hello"
end_program

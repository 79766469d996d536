; DOS files by a name typed at the keyboard up to Enter: a create, then, when it fails, an open of the
; same name, as the viewer's T does; "hello" written to whatever opened. Results: AX and the carry
; (FFFFh when set) of the create, then of the open.
%include "program.inc"
name            equ 0800h               ; the typed name, zero-terminated
        cld
        mov     di, name
.key:   mov     ah, 00h
        int     16h
        cmp     al, 0Dh
        je      .typed
        stosb
        jmp     .key
.typed: mov     byte [di], 0
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, name
        int     21h
        mov     [results], ax
        sbb     cx, cx
        mov     [results + 2], cx
        jnc     .write
        mov     ax, 3D02h
        mov     dx, name
        int     21h
        mov     [results + 4], ax
        sbb     cx, cx
        mov     [results + 6], cx
        jc      .done
.write: mov     bx, ax
        mov     ah, 40h
        mov     cx, 5
        mov     dx, contents
        int     21h
        mov     ah, 3Eh
        int     21h
.done:  mov     ax, 4C00h
        int     21h
contents        db "hello"
%if $ - $$ > name - 0100h
%error "the program overlaps the name"
%endif
end_program

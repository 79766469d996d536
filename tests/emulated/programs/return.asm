; Returns from the top: DOS's INT 20h at the start of the program segment prefix ends it.
%include "program.inc"
        ret
end_program

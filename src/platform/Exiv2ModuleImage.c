/* The Exiv2 module's file, carried inside the program in a read-only section of its own, so
   the program stays one file that an update replaces whole. Its pages are read only when
   Exiv2Module first loads it. The compiler cache never stores an object with .incbin (it
   cannot see the included file), so a changed module always reaches the program. */
__asm__(".section .rodata.quillmoor_exiv2, \"a\", @progbits\n"
        ".balign 64\n"
        ".globl quillmoor_exiv2_module\n"
        ".type quillmoor_exiv2_module, @object\n"
        "quillmoor_exiv2_module:\n"
        ".incbin \"" QUILLMOOR_EXIV2_MODULE_FILE "\"\n"
        ".size quillmoor_exiv2_module, . - quillmoor_exiv2_module\n"
        ".globl quillmoor_exiv2_module_end\n"
        ".type quillmoor_exiv2_module_end, @object\n"
        "quillmoor_exiv2_module_end:\n"
        ".previous\n");

/* The uninstaller's sections: four in place of seven, so that the file carries less padding to
   its 512-byte file alignment. Sections still start on 4 KiB boundaries in memory, as every
   32-bit Windows from Windows 95 on loads them.

   .text   code and read-only data (the constants, the constructor list): both read-only, and
           data in an executable section is what the linkers of that era wrote too.
   .idata  the import tables first, then the initialised data: both written to, the import
           address table by the loader. The linker takes the import directory from the start of
           the section named .idata, so the import tables stay at its start.
   .bss    zero-initialised data, which takes no room in the file.
   .rsrc   the resources, under the name by which the system's resource functions find them.

   Nothing else is kept: an input section of another kind fails the link (orphan handling). */
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    ___CTOR_LIST__ = .;
    __CTOR_LIST__ = .;
    LONG (-1);
    KEEP (*(.ctors));
    KEEP (*(SORT_BY_NAME(.ctors.*)));
    LONG (0);
    *(.rdata)
    *(SORT(.rdata$*))
  }
  .idata BLOCK(__section_alignment__) :
  {
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    /* These zeroes mark the end of the import list. */
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    KEEP (SORT(*)(.idata$4))
    __IAT_start__ = .;
    KEEP (SORT(*)(.idata$5))
    __IAT_end__ = .;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
    *(.data)
    *(SORT(.data$*))
  }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }
  /DISCARD/ :
  {
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
    *(.debug*)
    *(.eh_frame*)
    *(.comment)
  }
}

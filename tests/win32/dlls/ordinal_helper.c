/* Exported by ordinal only, so a name lookup could not find it. */
int Seven(void) { return 7; }

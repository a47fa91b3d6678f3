// The shell's headless core library; file formats live beside this file.

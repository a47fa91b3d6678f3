// The headless core library that the program, the plug-in and the tests
// share; file formats and the script model live beside this file.

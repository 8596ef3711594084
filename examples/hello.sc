/* hello.sc - the smallest complete script: main() is where every script starts. */
main()
{
    prtf("Hello from VTX!\n");
}

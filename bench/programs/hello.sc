/* Start-up: the smallest complete script. */
main()
{
    prtf("Hello from VTX!\n");
}

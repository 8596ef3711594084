io.write("Hello from Lua!\n")

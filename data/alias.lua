-- Path aliases of the game folder. APPDATA, CLOUD and LOG are built in.
Alias = {
    { AliasName = "ROOT", AliasPath = "./" },
    { AliasName = "DATA", AliasPath = "./data/" },
    { AliasName = "LEVELS", AliasPath = "./data/levels/" },
}

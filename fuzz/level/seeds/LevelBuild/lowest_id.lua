Level = { Version = 1000, Properties = {}, Objects = {
    [1] = { blueprint = "box", Object = { id = -2147483648, posx = 10, posy = 10 } },
} }

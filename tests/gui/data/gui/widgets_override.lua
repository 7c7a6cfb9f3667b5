-- Widget tests: run on top of widgets.lua, it shows the hidden root and adds one more.
widgets[1].visible = true
widgets[#widgets + 1] = { name = "Added", position = { 600, 0 }, width = 10, height = 10 }

-- A shared script for the include test: counts its runs and makes one widget.
SharedRuns = (SharedRuns or 0) + 1

function SharedPart(name)
    return { name = name, position = { 10, 10 }, width = 20, height = 20 }
end

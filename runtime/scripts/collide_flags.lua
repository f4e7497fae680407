-- Which placed objects get collision bodies. The engine calls these with the
-- level's generation code (0-2 TR1, 3-4 TR2, 5 TR3, 6-7 TR4, 8 TR5) and the
-- object id; a nonzero answer gives the object a body.

-- Static meshes: every generation numbers its scenery in blocks of ten:
-- plants 0-9, furniture 10-19, rocks 20-29, architecture 30-39, debris 40-49.
-- Plants and loose debris are walked through; everything else is solid.
function GetStaticMeshCollideFlag(version, id)
    if id <= 9 then return 0 end
    if id >= 40 and id <= 49 then return 0 end
    return 1
end

-- Moveable items that are part of the architecture: pushable blocks, doors,
-- trapdoors and bridges. Creatures and pickups move through the physics of
-- their own and get no bone bodies.
local solid_items = {
    -- TR1
    [0] = { [48] = true, [49] = true, [50] = true, [51] = true,      -- blocks
            [57] = true, [58] = true, [59] = true, [60] = true,      -- doors
            [61] = true, [62] = true, [63] = true, [64] = true,
            [65] = true, [66] = true,                                -- trapdoors
            [68] = true, [69] = true, [70] = true },                 -- bridges
}
solid_items[1] = solid_items[0]
solid_items[2] = solid_items[0]
-- TR4: the two leaves of a swinging door, each a 1024-wide panel that turns
-- a quarter round between its two states (seen in a level of today's editor).
solid_items[6] = { [322] = true, [323] = true }
solid_items[7] = solid_items[6]

function GetEntityCollideFlag(version, id)
    local items = solid_items[version]
    if items and items[id] then return 1 end
    return 0
end

-- Model stand-ins: for an item whose object id has no model in the level, the
-- engine asks which other object's model to use. Answering the id itself
-- means "no stand-in": the item then shows as its sprite, or not at all.
-- (The engine reads any failure as 0, which would name the player's model,
-- so every id without a stand-in must come back unchanged.)
function GetOverridedID(version, id)
    return id
end

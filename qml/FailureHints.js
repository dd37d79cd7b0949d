.pragma library

// What the failure page says under a failure's own reason: why it happened in the user's words, and
// what to do. The reasons themselves stay as the application gives them.

// Digits and points only: meant as an address, not as a unit's name.
function looksLikeAddress(text) {
    return /^[\d.]+$/.test(String(text));
}

var addressRule = "An address is four numbers from 0 to 255 joined by points, such as 192.168.1.20.";

// `name`: the unit's name or address as the user chose it; `reason`: the unit's failure reason.
function connectionHint(name, reason) {
    var shown = String(name);
    if (reason === "Invalid IP address" || (reason === "Could not resolve unit name" && looksLikeAddress(shown)))
        return "\"" + shown + "\" is not a valid address. " + addressRule;
    if (reason === "Could not resolve unit name")
        return "No unit called \"" + shown + "\" was found on this network.";
    if (reason === "Version mismatch")
        return "The unit needs a newer version of this app.";
    if (reason === "Incorrect password")
        return "Sign-in failed: the unit refused this user name and password.";
    if (reason === "")
        return "No unit answers" + (shown !== "" ? " at " + shown : "") + ": the connection was refused or not "
                + "answered. Check the address, and that the unit is switched on and on this network.";
    return "";
}

function downloadHint(reason) {
    if (reason === "Username or password incorrect")
        return "Sign-in failed: the unit refused this user name and password. Check both and try again.";
    if (reason === "Unit does not have a stored configuration")
        return "The unit holds no layout yet: store one on it with the layout editor.";
    if (reason === "This version of the application is too old to connect to the unit")
        return "Install a newer version of this app.";
    return "";
}

render --set "Mode=Venetian Fan" --set "Number of Passes=9" --set Wipe=65 --set Softness=4

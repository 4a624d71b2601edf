render --set Size=5 --set "Clip Min=38" --set "Clip Max=42" --set Hardness=50
